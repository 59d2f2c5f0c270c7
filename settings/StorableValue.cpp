// SPDX-License-Identifier: MIT
#include "StorableValue.h"

#include <utility>

#include "settings/IniFile.h"
#include "text/Encoding.h"

namespace velkor::settings {
namespace {

// What the settings file's reader drops around a value.
bool IsBlank(char c) {
  // The blank set is checked on the raw GBK bytes at both ends of a value.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

// Only the window's label goes into a refusal, never the value, which keeps the password out of
// every message; for example DepositMin gives “担保金大于等于”.
std::string Quoted(TextField field) { return "“" + std::string(TextFieldKey(field).label) + "”"; }

// The rules that the GBK bytes can show.
std::optional<std::string> GbkRefusal(TextField field, std::string_view gbk) {
  // The checks run in this order and the first one that matches is returned: a line break, then
  // NUL, then outer blanks, then a full-width space, then quotes, then length. For example, "a\r\n
  // " is reported only for its line break.
  if (gbk.find_first_of("\r\n") != std::string_view::npos) return Quoted(field) + "含有换行，请改成一行。";
  if (gbk.find('\0') != std::string_view::npos) return Quoted(field) + "含有空字符，无法保存。";
  // For example " abc" would read back as "abc".
  if (!gbk.empty() && (IsBlank(gbk.front()) || IsBlank(gbk.back()))) {
    return Quoted(field) + "的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。";
  }
  // The login sends the user name and password without the spaces around them.
  const bool trimmedAtLogin = field == TextField::UserName || field == TextField::Password;
  if (trimmedAtLogin) {
    // The GBK bytes are turned back into UTF-8 only to test for the full-width space at either
    // end.
    const std::string utf8 = text::GbkToUtf8(gbk);
    if (utf8.starts_with("　") || utf8.ends_with("　")) {
      return Quoted(field) + "的开头或结尾有全角空格，登录时会被去掉，请删去。";
    }
  }
  // The size of at least 2 lets a lone quote pass, and the two ends must match: 'abc' is refused,
  // but 'abc" is not.
  if (gbk.size() >= 2 && (gbk.front() == '"' || gbk.front() == '\'') && gbk.back() == gbk.front()) {
    return Quoted(field) + "的两端是一对引号，读回时引号会被去掉，请去掉这对引号。";
  }
  // Counted in GBK bytes, not characters, and a Chinese character takes two bytes.
  if (gbk.size() > kProfileValueLimit) {
    return Quoted(field) + "太长（" + std::to_string(gbk.size()) + " 字节），配置文件最多只能读回 " +
           std::to_string(kProfileValueLimit) + " 字节。";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TypedValueRefusal(TextField field, std::string_view utf8) {
  // A line break is named as such before it can count as a blank at the end.
  if (utf8.find_first_of("\r\n") != std::string_view::npos) return Quoted(field) + "含有换行，请改成一行。";
  // A character with no GBK form fails the whole conversion.
  const std::optional<std::string> gbk = text::TryUtf8ToGbk(utf8);
  if (!gbk) {
    // The password's refusal names no character, so no part of it is shown.
    if (field == TextField::Password) {
      return Quoted(field) + "含有配置文件的编码（GBK）中没有的字符，无法保存，请换成别的字符。";
    }
    // When the missing character cannot be found, "?" is named instead.
    const std::string missing = text::FirstCharacterWithoutGbk(utf8).value_or("?");
    return Quoted(field) + "含有“" + missing + "”，配置文件的编码（GBK）中没有这个字符，请删去或换成别的字符。";
  }
  return GbkRefusal(field, *gbk);
}

// Every value is checked, not just until the first failure, so one box can list all the problems;
// an empty result means all of them can be stored.
std::vector<std::string> TypedValueRefusals(std::span<const TypedValue> values) {
  std::vector<std::string> refusals;
  for (const TypedValue& value : values) {
    if (std::optional<std::string> refusal = TypedValueRefusal(value.field, value.utf8)) {
      refusals.push_back(std::move(*refusal));
    }
  }
  return refusals;
}

std::vector<std::string> StoredValueRefusals(const Settings& settings) {
  std::vector<std::string> refusals;
  for (const SettingKey& key : SavedSettingKeys()) {
    // Skips the shop and check-box entries, which hold no text pointer, leaving the nine text
    // fields. These values are already GBK, so only the byte rules apply.
    if (key.text == nullptr) continue;
    if (std::optional<std::string> refusal = GbkRefusal(key.field, settings.*key.text)) {
      refusals.push_back(std::move(*refusal));
    }
  }
  return refusals;
}

// With two refusals a and b, the result is "配置没有保存：\na\nb".
std::string RefusalBoxText(const std::vector<std::string>& refusals) {
  std::string text = "配置没有保存：";
  for (const std::string& refusal : refusals) text += "\n" + refusal;
  return text;
}

}  // namespace velkor::settings
