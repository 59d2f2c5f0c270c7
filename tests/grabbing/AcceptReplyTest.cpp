// SPDX-License-Identifier: MIT
// How an accept exchange is read: won, refused, lost, or unknown when no page tells; when
// the order may be asked for again at a later sighting, and when the login must be made again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "grabbing/AcceptTask.h"
#include "platform/AnswerReading.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

using http::HttpResult;
using http::TransferFailure;

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

AcceptReply Read(const HttpResult& exchange) {
  platform::StepAnswer answer;
  answer.exchange = exchange;
  platform::AnswerReading reading = platform::ReadAnswer(platform::Step::Accept, exchange);
  answer.reading = reading.reading;
  answer.reason = std::move(reading.reason);
  return ReadAcceptAnswer(std::move(answer));
}

struct Case {
  const char* name;
  std::string body;
  long status;
  TransferFailure failure;
  AcceptSending sending;
  bool won;
  bool unknown;
  bool mayAskAgain;
  bool logInAgain;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ReadAcceptAnswerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadAcceptAnswerTest, TellsWonLostUnknownOrAgainLater) {
  const Case& c = GetParam();
  HttpResult exchange;
  exchange.body = c.body;
  exchange.status = c.status;
  exchange.failure = c.failure;
  const AcceptReply reply = Read(exchange);
  EXPECT_EQ(reply.sending, c.sending);
  EXPECT_EQ(reply.won, c.won);
  EXPECT_EQ(reply.unknown, c.unknown);
  EXPECT_EQ(reply.mayAskAgain, c.mayAskAgain);
  EXPECT_EQ(reply.logInAgain, c.logInAgain);
  EXPECT_EQ(reply.exchange.failure, c.failure);
  EXPECT_EQ(reply.exchange.status, c.status);
}

const std::string kWon = G("<script>alert('任务已经成功领取')</script>");
const std::string kLost = G("<p>此任务已被接手</p>");
const std::string kThrottle = G("系统拒绝您的大量请求，您刷新过快");
constexpr AcceptSending kAnswered = AcceptSending::Answered;

INSTANTIATE_TEST_SUITE_P(
    Exchanges, ReadAcceptAnswerTest,
    ::testing::Values(
        Case{"Won", kWon, 200, TransferFailure::None, kAnswered, true, false, false, false},
        Case{"Lost", kLost, 200, TransferFailure::None, kAnswered, false, false, false, false},
        Case{"EmptyPage", "", 200, TransferFailure::None, kAnswered, false, true, false, true},
        Case{"ClosedBeforeTheAnswer", "", 0, TransferFailure::Closed, kAnswered, false, true, true, true},
        Case{"ClosedInTheAnswer", kLost.substr(0, 6), 200, TransferFailure::Closed, kAnswered, false, true, true,
             false},
        Case{"ClosedAfterTheWinMarker", kWon, 200, TransferFailure::Closed, kAnswered, true, false, false, false},
        Case{"TimedOut", "", 0, TransferFailure::TimedOut, kAnswered, false, true, true, true},
        Case{"ServerError", G("<h1>500</h1>"), 500, TransferFailure::None, kAnswered, false, true, false, false},
        Case{"NotFound", G("<h1>404</h1>"), 404, TransferFailure::None, kAnswered, false, true, false, false},
        Case{"StoppedAfterTheGrace", "", 0, TransferFailure::Stopped, kAnswered, false, true, false, false},
        Case{"RedirectNotFollowed", "", 307, TransferFailure::RedirectNotFollowed, kAnswered, false, true, false,
             false},
        Case{"RedirectElsewhere", "", 302, TransferFailure::RedirectElsewhere, kAnswered, false, true, false, false},
        // The platform asked to slow down: it did not act on the request.
        Case{"TooManyRequests", "", 429, TransferFailure::None, kAnswered, false, false, true, false},
        Case{"Unavailable", G("<h1>busy</h1>"), 503, TransferFailure::None, kAnswered, false, false, true, false},
        Case{"ThrottlePage", kThrottle, 200, TransferFailure::None, kAnswered, false, false, true, false},
        // Nothing reached the platform.
        Case{"ConnectionRefused", "", 0, TransferFailure::Refused, AcceptSending::NeverLeft, false, false, false,
             false},
        Case{"StoppedBeforeSending", "", 0, TransferFailure::NotSent, AcceptSending::Stopped, false, false, false,
             false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadAcceptAnswer, ARefusalIsReadEvenFromAnAnswerCutShort) {
  HttpResult exchange;
  exchange.body = G("<script>alert('对不起，您的等级积分小于此任务要求的积分');</script>");
  exchange.status = 200;
  exchange.failure = TransferFailure::Closed;
  const AcceptReply reply = Read(exchange);
  EXPECT_TRUE(reply.refused);
  EXPECT_FALSE(reply.unknown);
  EXPECT_FALSE(reply.mayAskAgain);
  EXPECT_EQ(reply.refusal, G("对不起，您的等级积分小于此任务要求的积分"));
}

}  // namespace
}  // namespace velkor::grabbing
