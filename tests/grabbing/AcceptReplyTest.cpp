// SPDX-License-Identifier: MIT
// How an accept exchange is read: won, refused, lost, or unknown when no answer came,
// and when the login must be made again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "grabbing/AcceptTask.h"
#include "text/Encoding.h"

namespace velkor::grabbing {
namespace {

using http::HttpResult;
using http::TransferFailure;

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

struct Case {
  const char* name;
  std::string body;
  long status;
  TransferFailure failure;
  bool won;
  bool unknown;
  bool logInAgain;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ReadAcceptExchangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadAcceptExchangeTest, TellsWonLostOrUnknown) {
  const Case& c = GetParam();
  HttpResult exchange;
  exchange.body = c.body;
  exchange.status = c.status;
  exchange.failure = c.failure;
  const AcceptReply reply = ReadAcceptExchange(exchange);
  EXPECT_EQ(reply.won, c.won);
  EXPECT_EQ(reply.unknown, c.unknown);
  EXPECT_EQ(reply.logInAgain, c.logInAgain);
  EXPECT_EQ(reply.body, c.body);
  EXPECT_EQ(reply.exchange.failure, c.failure);
  EXPECT_EQ(reply.exchange.status, c.status);
}

const std::string kWon = G("<script>alert('任务已经成功领取')</script>");
const std::string kLost = G("<p>此任务已被接手</p>");

INSTANTIATE_TEST_SUITE_P(
    Exchanges, ReadAcceptExchangeTest,
    ::testing::Values(Case{"Won", kWon, 200, TransferFailure::None, true, false, false},
                      Case{"Lost", kLost, 200, TransferFailure::None, false, false, false},
                      Case{"EmptyPage", "", 200, TransferFailure::None, false, true, true},
                      Case{"ClosedBeforeTheAnswer", "", 0, TransferFailure::Closed, false, true, true},
                      Case{"ClosedInTheAnswer", kLost.substr(0, 6), 200, TransferFailure::Closed, false, true, false},
                      Case{"ClosedAfterTheWinMarker", kWon, 200, TransferFailure::Closed, true, false, false},
                      Case{"TimedOut", "", 0, TransferFailure::TimedOut, false, true, true},
                      Case{"Refused", "", 0, TransferFailure::Refused, false, true, true},
                      Case{"ServerError", G("<h1>500</h1>"), 500, TransferFailure::None, false, true, false},
                      Case{"StoppedAfterTheGrace", "", 0, TransferFailure::Stopped, false, true, false},
                      Case{"RedirectNotFollowed", "", 307, TransferFailure::RedirectNotFollowed, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadAcceptExchange, ARefusalIsReadEvenFromAnAnswerCutShort) {
  HttpResult exchange;
  exchange.body = G("<script>alert('对不起，您的等级积分小于此任务要求的积分');</script>");
  exchange.status = 200;
  exchange.failure = TransferFailure::Closed;
  const AcceptReply reply = ReadAcceptExchange(exchange);
  EXPECT_TRUE(reply.refused);
  EXPECT_FALSE(reply.unknown);
  EXPECT_EQ(reply.refusal, G("对不起，您的等级积分小于此任务要求的积分"));
}

}  // namespace
}  // namespace velkor::grabbing
