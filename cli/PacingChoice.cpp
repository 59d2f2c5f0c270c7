// SPDX-License-Identifier: MIT
#include "PacingChoice.h"

#include <algorithm>

#include "engine/EngineConfig.h"

namespace velkor::cli {
namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Leading zeros aside, more than four digits is more than an hour.
bool AboveAnHour(std::string_view digits) {
  // Strips leading zeros, so "0005" becomes "5". For "0000", find_first_not_of gives npos, min
  // clamps it to size(), and significant is empty, which means zero.
  const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  // The length test short-circuits first, so stoi sees at most four digits and cannot overflow on
  // input like "99999999999". "3601" reaches stoi and is compared with engine::kMaxDelaySeconds.
  return significant.size() > 4 ||
         (!significant.empty() && std::stoi(std::string(significant)) > engine::kMaxDelaySeconds);
}

// The fixed delay's seconds, as the option named `option` gave them.
ParsedPacing FixedDelay(std::string_view seconds, const std::string& option) {
  // The digit check comes first so AboveAnHour and stoi only ever see digits. "fixed:" with
  // nothing after it gives empty seconds and is refused here.
  if (!AllDigits(seconds)) {
    return {std::nullopt, option + " 的秒数要是 0 或更大的整数，不能是“" + std::string(seconds) + "”"};
  }
  if (AboveAnHour(seconds)) {
    return {std::nullopt, option + " 的秒数不能超过 3600 秒（1 小时），不能是 " + std::string(seconds)};
  }
  // The seconds are kept as typed, leading zeros included: "05" stays "05".
  return {PacingChoice{PacingMode::Fixed, std::string(seconds)}, {}};
}

}  // namespace

ParsedPacing ParsePacing(std::string_view text) {
  // Exact, case-sensitive matches, so "Smart" falls through to the error.
  if (text == "smart") return {PacingChoice{PacingMode::Smart, {}}, {}};
  if (text == "adaptive") return {PacingChoice{PacingMode::Adaptive, {}}, {}};
  constexpr std::string_view kFixed = "fixed:";
  // The option text passed here becomes the start of the error messages, so they read "--pacing
  // fixed:…".
  if (text.starts_with(kFixed)) return FixedDelay(text.substr(kFixed.size()), "--pacing fixed:");
  return {std::nullopt,
          "--pacing 只能是 smart、adaptive 或 fixed:秒数（例如 fixed:5），不能是“" + std::string(text) + "”"};
}

ParsedPacing ParseDelay(std::string_view text) { return FixedDelay(text, "--delay"); }

void ApplyPacing(const std::optional<PacingChoice>& choice, settings::Settings& s) {
  // The window's delay box is never stored: a run paces by a fixed delay only when asked.
  s.delayEnabled = false;
  // Cleared on every call, so a delay left in the loaded file never carries over into a run that
  // did not ask for one.
  s.delaySeconds.clear();
  // With no choice, adaptivePacing keeps the value LoadSettings read from the file.
  if (!choice) return;
  // Fixed also sets adaptivePacing to false. PacingText checks delayEnabled before adaptivePacing,
  // so this does not change what it prints.
  s.adaptivePacing = choice->mode == PacingMode::Adaptive;
  if (choice->mode == PacingMode::Fixed) {
    s.delayEnabled = true;
    s.delaySeconds = choice->delaySeconds;
  }
}

std::string PacingText(const settings::Settings& s, PacingSource source) {
  if (s.delayEnabled) return "刷新方式：固定延迟（被限流后等待 " + s.delaySeconds + " 秒再刷新下一个收货区）";
  // For an Option source, no origin is appended. For a Default source, only the adaptive line gets
  // its "默认" note.
  const bool fromFile = source == PacingSource::SettingsFile;
  if (!s.adaptivePacing) {
    return std::string("刷新方式：智能刷新（连续刷新，被限流后暂停 2 秒再刷新同一页）") +
           (fromFile ? "，来自配置文件的 [高级] 自适应刷新=假" : "");
  }
  return std::string("刷新方式：自适应刷新（学习平台允许的刷新速度，保持在限流之下）") +
         (fromFile ? "，来自配置文件的 [高级] 自适应刷新=真" : source == PacingSource::Default ? "，默认" : "");
}

std::optional<std::string> StartingPaceText(const settings::Settings& s, const grabbing::PacingMemory& memory) {
  // Fixed or smart pacing returns before the memory is read at all.
  if (s.delayEnabled || !s.adaptivePacing) return std::nullopt;
  const grabbing::RememberedPace remembered = memory.Recall();
  // Only the Unreadable state is silent; every other remembered state is turned into a notice.
  if (remembered.state == grabbing::RememberedPace::State::Unreadable) return std::nullopt;
  return grabbing::PacingMemoryNotice(remembered);
}

}  // namespace velkor::cli
