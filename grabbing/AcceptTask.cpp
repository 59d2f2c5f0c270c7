// SPDX-License-Identifier: MIT
#include "AcceptTask.h"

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

AcceptReply AcceptTask(const platform::PlatformClient& platform, const TaskRecord& task,
                       const std::function<std::string()>& takerAccount, const platform::ThrottleWait& wait,
                       const std::stop_token& stop) {
  if (stop.stop_requested()) return {};
  if (!platform::IsRequestablePath(task.acceptPath)) return AcceptReply{AcceptSending::NotRequestable};
  const bool post = text::contains(task.acceptPath, "pjie");
  const std::string url = platform.Url(task.acceptPath);
  const std::optional<std::string> body = platform::SendUntilNotThrottled(
      [&] {
        if (!post) return platform.requests.HttpRequest(url, "GET");
        return platform.requests.HttpRequest(url, "POST", {}, "thexiaohao=" + text::TrimSpaces(takerAccount()));
      },
      wait, stop);
  if (!body) return {};
  return ReadAcceptReply(*body);
}

}  // namespace velkor::grabbing
