// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settings/Settings.h"

// The settings file "Configuration.dll": an INI file in GBK with CR LF lines,
// one section "保存配置". LoadSettings and SaveSettings are pure functions between the
// file and the record; the window shows what SaveSettings asks it to show.
namespace velkor::settings {

class PasswordStore;

// GBK texts of the file and of the save's message boxes.
namespace gbk {
inline constexpr char kSection[] = "\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3";  // 保存配置
inline constexpr char kTrue[] = "\xD5\xE6";                             // 真
inline constexpr char kFalse[] = "\xBC\xD9";                            // 假
inline constexpr char kInfoTitle[] = "\xD0\xC5\xCF\xA2\xA3\xBA";        // 信息：
inline constexpr char kNoUserName[] =                                   // 请添写你的用户名！
    "\xC7\xEB\xCC\xED\xD0\xB4\xC4\xE3\xB5\xC4\xD3\xC3\xBB\xA7\xC3\xFB\xA3\xA1";
inline constexpr char kNoPassword[] =  // 请添写你的密码！
    "\xC7\xEB\xCC\xED\xD0\xB4\xC4\xE3\xB5\xC4\xC3\xDC\xC2\xEB\xA3\xA1";
inline constexpr char kNoTakerAccount[] =  // 您好的小号没有添写哟！
    "\xC4\xFA\xBA\xC3\xB5\xC4\xD0\xA1\xBA\xC5\xC3\xBB\xD3\xD0\xCC\xED\xD0\xB4\xD3\xB4\xA3\xA1";
inline constexpr char kNoDepositMin[] =  // 请设置担保金最小单位！
    "\xC7\xEB\xC9\xE8\xD6\xC3\xB5\xA3\xB1\xA3\xBD\xF0\xD7\xEE\xD0\xA1\xB5\xA5\xCE\xBB\xA3\xA1";
inline constexpr char kNoDepositMax[] =  // 请设置担保金最大单位！
    "\xC7\xEB\xC9\xE8\xD6\xC3\xB5\xA3\xB1\xA3\xBD\xF0\xD7\xEE\xB4\xF3\xB5\xA5\xCE\xBB\xA3\xA1";
inline constexpr char kSavedTitle[] = "\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3\xB3\xC9\xB9\xA6";         // 保存配置成功
inline constexpr char kSavedText[] = "\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3\xB3\xC9\xB9\xA6\xA3\xA1";  // 保存配置成功！
inline constexpr char kSaveFailedText[] = "\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3\xCA\xA7\xB0\xDC\xA3\xA1";  // 保存配置失败！
}  // namespace gbk

// A message box the window shows: OK button, no icon. Texts are GBK.
struct MessageBoxText {
  std::string title;
  std::string text;

  bool operator==(const MessageBoxText&) const = default;
};

// What a click on "保存配置" did, for the window to show.
struct [[nodiscard]] SaveResult {
  // The boxes to show, one after the other, in this order.
  std::vector<MessageBoxText> messages;
  // The settings file was replaced with the new values.
  bool written = false;
  // A value could not be stored to come back as typed: the box says which and why, and
  // nothing was written.
  bool refused = false;
  // The file was written with the password in plain (no secret store took it); the
  // window logs this once. Never set when nothing was written.
  bool passwordInFile = false;
  // When the file could not be written: what failed and why, in Chinese (UTF-8; the
  // failure box carries it in GBK). Empty otherwise.
  std::string error;
};

// The settings as the file holds them, in the order and with the rules of the program's
// LoadSettings: missing file, section or key give empty texts, item 0 of the shop
// combo box and unchecked boxes; a truth key is checked only when it is exactly "真";
// "店铺" is an integer value (a number outside -1..3 selects nothing, -1, as the combo
// box does). delayEnabled and delaySeconds are never stored and come back unset.
[[nodiscard]] Settings LoadSettings(const std::filesystem::path& file);

// As above; when the file's "密码" is empty, the password comes from the store, looked
// up by the user name. A password still in the file is used as it is (it moves into the
// store at the next save).
[[nodiscard]] Settings LoadSettings(const std::filesystem::path& file, PasswordStore& store);

// SaveSettings: the three required fields (empty means exactly the empty
// text) stop the save with their box and leave the file untouched; then values the file
// cannot give back as they are (StoredValueRefusals) stop it with one box naming each
// field and its problem; then at most one deposit warning; then the 22 keys (19 stored fields, the zones as 4 keys), in
// order, into section "保存配置", stored at once and atomically (same bytes as 22 WritePrivateProfileStringA calls);
// then the box "保存配置成功！" -- or, when the file cannot be written, a failure box with the system's reason instead,
// the old file left as it was.
SaveResult SaveSettings(const std::filesystem::path& file, const Settings& settings);

// As above, keeping the password in the secret store when one is available and takes
// it: the file's "密码" is then written empty. Otherwise the file keeps the password
// (the file is 0600) and the result's passwordInFile says so.
SaveResult SaveSettings(const std::filesystem::path& file, const Settings& settings, PasswordStore& store);

}  // namespace velkor::settings
