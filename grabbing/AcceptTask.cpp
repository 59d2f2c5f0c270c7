// SPDX-License-Identifier: MIT
#include "AcceptTask.h"

#include <utility>

#include "platform/RequestPath.h"
#include "text/Encoding.h"
#include "text/GbkText.h"
#include "text/SpaceTrim.h"

namespace velkor::grabbing {
namespace {

// The connection broke after the request was written: the platform may not have seen it.
bool BrokeAfterSending(http::TransferFailure failure) {
  // Only these three failures leave the accept open to another try (see mayAskAgain in
  // ReadAcceptAnswer).
  return failure == http::TransferFailure::Closed || failure == http::TransferFailure::Reset ||
         failure == http::TransferFailure::TimedOut;
}

bool Redirected(http::TransferFailure failure) {
  return failure == http::TransferFailure::RedirectNotFollowed || failure == http::TransferFailure::RedirectElsewhere;
}

}  // namespace

// Each marker is checked on its own, so a body holding both sets won and refused; the refusal text
// is what lies between "alert('" and the next "')".
AcceptReply ReadAcceptReply(std::string_view body) {
  static const std::string lowLevel = text::Utf8ToGbk("您的等级积分小于");
  static const std::string taken = text::Utf8ToGbk("任务已经成功领取");
  AcceptReply reply;
  reply.sending = AcceptSending::Answered;
  reply.body = std::string(body);
  reply.won = text::contains(body, taken);
  if (text::contains(body, lowLevel)) {
    reply.refused = true;
    const int a = text::find(body, "alert('") + 7;
    const int b = text::find(body, "')", a);
    reply.refusal = text::mid(body, a, b - a);
  }
  return reply;
}

AcceptReply ReadAcceptAnswer(platform::StepAnswer answer) {
  using platform::Reading;
  // A stop that came before anything could leave gives a reply with only the exchange; nothing is
  // read from a body.
  if (answer.reading == Reading::Stopped && !answer.exchange.MayHaveLeft()) {
    AcceptReply reply;
    reply.exchange = std::move(answer.exchange);
    return reply;
  }
  if (answer.neverLeft()) {
    AcceptReply reply{AcceptSending::NeverLeft};
    reply.reason = std::move(answer.reason);
    reply.exchange = std::move(answer.exchange);
    return reply;
  }
  // The outcome's markers count in whatever came, an answer cut short included.
  AcceptReply reply = ReadAcceptReply(answer.exchange.body);
  const http::TransferFailure failure = answer.exchange.failure;
  // A marker decides the outcome even when the transfer failed or was cut; only without one does
  // the way the exchange ended matter.
  if (!reply.won && !reply.refused) {
    switch (answer.reading) {
      case Reading::Expected:  // a page without either marker: somebody else has the task
        break;
      case Reading::SlowDown:
        reply.mayAskAgain = true;
        reply.reason = std::move(answer.reason);
        break;
      case Reading::Failure:
      case Reading::Stopped:  // the stop cut it after it was sent
        reply.unknown = true;
        // A stop never asks again; a failure does only when the connection broke after the request
        // was written.
        reply.mayAskAgain = answer.reading == Reading::Failure && BrokeAfterSending(failure);
        reply.logInAgain =
            answer.reading == Reading::Failure && answer.exchange.body.empty() && !Redirected(failure);
        reply.reason = std::move(answer.reason);
        break;
    }
  }
  // The body is dropped here because reply.body already holds its own copy from ReadAcceptReply.
  answer.exchange.body.clear();
  reply.exchange = std::move(answer.exchange);
  return reply;
}

AcceptReply AcceptTask(platform::PlatformClient& platform, const TaskRecord& task,
                       const std::function<std::string()>& takerAccount, std::chrono::milliseconds throttlePause,
                       const std::stop_token& stop) {
  // A stop before sending returns a default reply, with nothing sent.
  if (stop.stop_requested()) return {};
  if (!platform::IsRequestablePath(task.acceptPath)) return AcceptReply{AcceptSending::NotRequestable};
  platform::PlatformRequest request{task.acceptPath, "GET"};
  // A path containing "pjie" is posted with the taker account, spaces trimmed, read at the moment
  // of sending; any other path is a plain GET.
  if (text::contains(task.acceptPath, "pjie")) {
    request.method = "POST";
    request.body = "thexiaohao=" + text::TrimSpaces(takerAccount());
  }
  request.throttlePause = throttlePause;
  return ReadAcceptAnswer(platform.Exchange(platform::Step::Accept, request, stop));
}

}  // namespace velkor::grabbing
