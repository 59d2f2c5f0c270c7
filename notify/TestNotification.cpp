// SPDX-License-Identifier: MIT
#include "notify/TestNotification.h"

#include "notify/Channels.h"

namespace velkor::notify {

TestNotificationResult SendTestNotification(const NotifySettings& settings, const ChannelOptions& options,
                                            std::stop_token stop) {
  // A settings problem ends the test before any channel is built or tried.
  if (std::optional<std::string> problem = CheckNotifySettings(settings)) return {false, std::move(*problem)};
  const std::vector<std::unique_ptr<Channel>> channels = MakeChannels(settings, options);
  if (channels.empty()) return {false, "没有设置任何通知方式。"};
  const Notification test = MakeTest();
  std::string delivered;
  std::string failures;
  // Every channel is tried, even after an earlier one has failed.
  for (const auto& channel : channels) {
    const DeliveryResult result = channel->Deliver(test, stop);
    // Successes and failures collect in separate texts. Successes are joined by 、 and failures by
    // ；, and each failure carries the channel's error after a colon.
    std::string& list = result ? delivered : failures;
    if (!list.empty()) list += result ? "、" : "；";
    list += result ? channel->Name() : channel->Name() + "：" + result.error;
  }
  // One failure makes the whole test fail, but the channels that did take the notification are
  // still named in the message.
  if (!failures.empty()) {
    std::string message = "测试通知发送失败。" + failures;
    if (!delivered.empty()) message += "（已发出：" + delivered + "）";
    return {false, message};
  }
  return {true, "测试通知已发出：" + delivered + "。"};
}

}  // namespace velkor::notify
