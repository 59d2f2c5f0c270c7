// SPDX-License-Identifier: MIT
#include "RunSettings.h"

#include <optional>
#include <vector>

#include "settings/AdvancedSettings.h"
#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "settings/StorableValue.h"
#include "system/PathText.h"
#include "text/Encoding.h"

namespace velkor::cli {
namespace {

// Named in every hint that tells the user how to save the password.
constexpr char kSavePassword[] = "velkor-grab settings password";

// One indented line per problem, then a closing line saying no request was sent.
std::string Refusal(const std::filesystem::path& file, const std::vector<std::string>& problems) {
  std::string text = "配置文件 " + system::PathToUtf8(file) + " 不能用来开始工作：";
  for (const std::string& problem : problems) text += "\n  " + problem;
  return text + "\n没有向平台发送任何请求。";
}

// Fills in the password from the store when the file has none; why it cannot, otherwise.
std::optional<std::string> TakePasswordFromStore(settings::Settings& s, settings::PasswordStore& passwords) {
  // A password in the file wins, and the store is not consulted.
  if (!s.password.empty()) return std::nullopt;
  // Without a user name there is no key to look up in the store.
  if (s.userName.empty()) return std::string("没有密码（用 ") + kSavePassword + " 保存）。";
  if (!passwords.Available()) {
    return std::string("配置文件中没有密码，它应保存在系统密钥环中，但现在连接不上密钥环（本会话没有可用的 "
                       "Secret Service）。请在能连接密钥环的会话中运行，或用 ") +
           kSavePassword + " 重新保存密码（没有密钥环时它保存在配置文件中，只有本用户可读）。";
  }
  std::optional<std::string> stored = passwords.Lookup(s.userName);
  // An empty stored password counts as none.
  if (!stored || stored->empty()) {
    // The user name is kept in GBK and converted to UTF-8 only for this message.
    return "配置文件中没有密码，密钥环中没有用户“" + text::GbkToUtf8(s.userName) + "”的密码。请用 " + kSavePassword +
           " 保存密码。";
  }
  s.password = std::move(*stored);
  return std::nullopt;
}

}  // namespace

RunSettings LoadRunSettings(const std::filesystem::path& file, settings::PasswordStore& passwords) {
  RunSettings run;
  const settings::ReadResult read = settings::ReadWholeFile(file);
  // A missing file gets its own message, which lists the first commands to run.
  if (read.missing) {
    run.refusal = "没有配置文件 " + system::PathToUtf8(file) +
                  "，无法开始工作（没有向平台发送任何请求）。先保存用户名、密码和接手小号：\n  " + kSavePassword +
                  " 用户名=… 小号=…\n再设置店铺、收货区、担保金等：\n  velkor-grab settings set 键=值…\n"
                  "（velkor-grab settings --help 列出全部设置项）";
    return run;
  }
  if (!read.ok) {
    run.refusal = "无法读取配置文件：" + read.error + "。没有向平台发送任何请求。";
    return run;
  }

  settings::Settings& s = run.settings;
  // LoadSettings reads the file again. The bytes already read are used only for the advanced
  // section below.
  s = settings::LoadSettings(file);
  run.pacingInFile = settings::ReadAdvancedSettings(settings::IniFile(read.bytes)).adaptivePacingInFile;
  std::vector<std::string> problems;
  // Every problem is collected rather than stopping at the first. An empty user name adds this
  // line and also TakePasswordFromStore's own line.
  if (s.userName.empty()) problems.push_back("没有填写用户名（velkor-grab settings set 用户名=…）。");
  if (s.takerAccount.empty()) problems.push_back("没有填写接手小号（velkor-grab settings set 小号=…）。");
  if (std::optional<std::string> problem = TakePasswordFromStore(s, passwords)) problems.push_back(std::move(*problem));
  const std::vector<std::string> refusals = settings::StoredValueRefusals(s);
  problems.insert(problems.end(), refusals.begin(), refusals.end());
  // The hint to re-save is added only once, and only when some stored value was refused.
  if (!refusals.empty()) {
    problems.push_back(std::string("请用 velkor-grab settings set 键=值 重新保存这些设置（密码用 ") + kSavePassword + "）。");
  }
  // The settings stay filled in even when refused. An empty refusal means the run may start.
  if (!problems.empty()) run.refusal = Refusal(file, problems);
  return run;
}

}  // namespace velkor::cli
