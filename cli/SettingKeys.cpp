// SPDX-License-Identifier: MIT
#include "SettingKeys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "cli/StrictGbk.h"
#include "text/Encoding.h"

namespace velkor::cli {
namespace {

using settings::Settings;
using K = SettingKind;

// The items of 组合框_店铺, by index.
constexpr std::array<std::string_view, 4> kShopAreas{"选择店铺", "淘宝互动区", "拍拍互动区", "百度互动区"};

// Each byte is cast to unsigned char before std::tolower, so the bytes of UTF-8 characters (0x80
// and above) are valid arguments. The comparisons that use this result only care about ASCII
// letters.
std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The value is put between the curly quotation marks as it is; nothing inside it is escaped.
std::string Quoted(std::string_view value) { return "“" + std::string(value) + "”"; }

// "U+1F600" for one well-formed UTF-8 character: shows also what does not print.
std::string CodePoint(std::string_view character) {
  // byte(i) keeps the six payload bits of continuation byte i. The caller must pass exactly one
  // well-formed character, since no byte is checked.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]) & 0x3Fu; };
  const auto lead = static_cast<unsigned char>(character[0]);
  unsigned value = 0;
  // The size picks the mask for the lead byte. Any size other than 1 to 3 takes the four-byte
  // branch. For example, "€" is E2 82 AC: (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC, printed as
  // "U+20AC".
  switch (character.size()) {
    case 1:
      value = lead;
      break;
    case 2:
      value = ((lead & 0x1Fu) << 6) | byte(1);
      break;
    case 3:
      value = ((lead & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
      break;
    default:
      value = ((lead & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
      break;
  }
  char text[16];
  // %04X pads to at least four hex digits but prints longer values in full, such as U+1F600.
  // Sixteen bytes hold "U+", eight digits and the terminator.
  std::snprintf(text, sizeof text, "U+%04X", value);
  return text;
}

}  // namespace

std::string ShownValue(const Settings& settings, const SettingKey& key) {
  switch (key.kind) {
    case K::Password:
      // Only whether a password is stored is shown, never its text or its length.
      return (settings.*key.text).empty() ? "(未设置)" : "(已保存)";
    case K::ShopArea:
      // The shop area is read from settings.shopArea and printed as its index, not as the item's
      // name.
      return std::to_string(settings.shopArea);
    case K::Truth:
      return settings::TruthOf(settings, key) ? "真" : "假";
    case K::Text:
      break;
  }
  // A value that would move the cursor or recolour the terminal is not printed as such.
  std::string shown = text::GbkToUtf8(settings.*key.text);
  std::replace_if(
      shown.begin(), shown.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }, '?');
  return shown;
}

std::string AssignSetting(Settings& settings, const SettingKey& key, std::string_view value) {
  const std::string name(key.name);
  switch (key.kind) {
    case K::Password:
      return PasswordNotOnCommandLine();
    case K::Truth: {
      const std::string lower = AsciiLower(value);
      // The Chinese words must match exactly. The English words and digits are compared in lower
      // case, so "TRUE" and "Yes" are accepted. A refused value leaves the setting unchanged.
      if (value == "真" || lower == "true" || lower == "yes" || lower == "1") {
        settings::TruthOf(settings, key) = true;
      } else if (value == "假" || lower == "false" || lower == "no" || lower == "0") {
        settings::TruthOf(settings, key) = false;
      } else {
        return name + " 的值只能是 真 或 假（也可以写 true/false、yes/no、1/0），不能是" + Quoted(value) + "。";
      }
      return {};
    }
    case K::ShopArea:
      for (std::size_t i = 0; i < kShopAreas.size(); ++i) {
        // Each item matches its name or its index written as decimal text. So "1" and "淘宝互动区" both
        // give 1, while "01" matches nothing.
        if (value == kShopAreas[i] || value == std::to_string(i)) {
          settings.shopArea = static_cast<int>(i);
          return {};
        }
      }
      return name + " 的值只能是 0 选择店铺、1 淘宝互动区、2 拍拍互动区、3 百度互动区（写数字或名称），不能是" +
             Quoted(value) + "。";
    case K::Text:
      break;
  }
  // A line break would end the value's line in the file and start another one.
  if (value.find_first_of("\r\n") != std::string_view::npos) return name + " 的值中有换行符，无法保存。";
  StrictGbkResult converted = ToGbkStrictly(value);
  // The failure reasons are tested in order: the input is not UTF-8, no GBK converter is available
  // (no refused character), a NUL byte, then any other character GBK cannot hold, named with its
  // code point.
  if (!converted.gbk) {
    if (converted.invalidUtf8) return name + " 的值不是 UTF-8 文本。";
    if (converted.refusedCharacter.empty()) return name + " 的值无法转换为 GBK：本机没有 GBK 转换。";
    // The NUL is compared as a one-byte string_view, because a plain "\0" literal would read as an
    // empty string.
    if (converted.refusedCharacter == std::string_view("\0", 1)) return name + " 的值中有空字符（NUL），无法保存。";
    return name + " 的值中有 GBK 编码无法保存的字符" + Quoted(converted.refusedCharacter) + "（" +
           CodePoint(converted.refusedCharacter) + "）。";
  }
  // The value is stored as GBK bytes, which ShownValue converts back to UTF-8 when it prints them.
  settings.*key.text = std::move(*converted.gbk);
  return {};
}

std::string PasswordNotOnCommandLine() {
  return "密码不能写在命令行上（本机的其他用户能在进程列表里看到命令行）：请用 velkor-grab settings password "
         "输入密码。";
}

// The keys are joined in the order of SavedSettingKeys, leaving out the password, which `set`
// never takes.
std::string SettableKeyList() {
  std::string list;
  for (const SettingKey& key : settings::SavedSettingKeys()) {
    if (key.kind == K::Password) continue;
    if (!list.empty()) list += "、";
    list += key.name;
  }
  return list;
}

}  // namespace velkor::cli
