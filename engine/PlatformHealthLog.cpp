// SPDX-License-Identifier: MIT
#include "PlatformHealthLog.h"

#include "text/Encoding.h"

namespace velkor::engine {

// Rounds to the nearest tenth: 1234 ms gives (1234+50)/100 = 12 tenths, "1.2"; 1250 ms gives 13,
// "1.3"; 30000 ms gives 300 tenths, and the zero remainder leaves "30".
std::string SecondsText(std::chrono::milliseconds duration) {
  const long long tenths = (duration.count() + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

void PlatformHealthLog::StepFailing(platform::Step, const std::string& reason, std::chrono::milliseconds pause) {
  // The fixed parts are converted to GBK once, on the first call; reason is appended as given,
  // between head and the pause.
  static const std::string head = text::Utf8ToGbk("连接平台失败：");
  static const std::string middle = text::Utf8ToGbk("，");
  static const std::string tail = text::Utf8ToGbk(" 秒后重试\r\n");
  m_events.AppendLog(head + reason + middle + SecondsText(pause) + tail, Colour::Red);
}

// The step is not used; the line states only how long the platform did not answer, formatted by
// SecondsText.
void PlatformHealthLog::StepAnswering(platform::Step, std::chrono::milliseconds downFor) {
  static const std::string head = text::Utf8ToGbk("平台已恢复应答，中断了 ");
  static const std::string tail = text::Utf8ToGbk(" 秒\r\n");
  m_events.AppendLog(head + SecondsText(downFor) + tail, Colour::Red);
}

// Unlike a failure, a slow-down has no head of its own: reason opens the line, and the colour is
// Notice, not Red.
void PlatformHealthLog::StepSlowedDown(platform::Step, const std::string& reason, std::chrono::milliseconds pause) {
  static const std::string middle = text::Utf8ToGbk("，");
  static const std::string tail = text::Utf8ToGbk(" 秒后再试\r\n");
  m_events.AppendLog(reason + middle + SecondsText(pause) + tail, Colour::Notice);
}

// Reachability is not written to the log here but passed on as events.
void PlatformHealthLog::Unreachable(const std::string& reason) { m_events.PlatformUnreachable(reason); }

void PlatformHealthLog::Reachable(std::chrono::milliseconds downFor) { m_events.PlatformReachable(downFor); }

}  // namespace velkor::engine
