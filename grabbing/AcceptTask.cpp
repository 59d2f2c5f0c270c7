// SPDX-License-Identifier: MIT
#include "AcceptTask.h"

#include <optional>
#include <utility>

#include "platform/RequestPath.h"
#include "text/Encoding.h"
#include "text/GbkText.h"
#include "text/SpaceTrim.h"

namespace velkor::grabbing {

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

AcceptReply ReadAcceptExchange(http::HttpResult exchange) {
  AcceptReply reply = ReadAcceptReply(exchange.body);
  const bool answered =
      exchange.failure == http::TransferFailure::None && exchange.status < 500 && !exchange.body.empty();
  reply.unknown = !answered && !reply.won && !reply.refused;
  reply.logInAgain = exchange.body.empty() && exchange.failure != http::TransferFailure::Stopped &&
                     exchange.failure != http::TransferFailure::RedirectNotFollowed;
  exchange.body.clear();
  reply.exchange = std::move(exchange);
  return reply;
}

AcceptReply AcceptTask(const platform::PlatformClient& platform, const TaskRecord& task,
                       const std::function<std::string()>& takerAccount, const platform::ThrottleWait& wait,
                       platform::FailureBackOff& backOff, const std::stop_token& stop) {
  if (stop.stop_requested()) return {};
  if (!platform::IsRequestablePath(task.acceptPath)) return AcceptReply{AcceptSending::NotRequestable};
  const bool post = text::contains(task.acceptPath, "pjie");
  const std::string url = platform.Url(task.acceptPath);
  // Decisive: the answer says whether the task is ours, so it is never asked twice.
  const http::RequestControl control{stop, true};
  std::optional<http::HttpResult> exchange = platform::SendUntilNotThrottled(
      [&] {
        if (!post) return platform.requests.Send(url, "GET", {}, {}, control);
        return platform.requests.Send(url, "POST", {}, "thexiaohao=" + text::TrimSpaces(takerAccount()), control);
      },
      wait, backOff, platform::AfterFailure::Return, stop);
  if (!exchange) return {};
  return ReadAcceptExchange(std::move(*exchange));
}

}  // namespace velkor::grabbing
