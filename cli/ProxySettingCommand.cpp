// SPDX-License-Identifier: MIT
#include "cli/ProxySettingCommand.h"

#include <ostream>

#include "cli/PasswordPrompt.h"
#include "settings/ProxySettings.h"
#include "system/WipeMemory.h"

namespace velkor::cli {
namespace {

// Appended after every refusal, so the user knows nothing was written.
constexpr char kNotSaved[] = "配置没有保存。";

std::filesystem::path FileOf(const SettingsCommandContext& context) {
  // The run directory's settings file, which also holds the proxy.
  return context.runDirectory / "Configuration.dll";
}

settings::ProxySetting Load(const SettingsCommandContext& context) {
  // proxyPasswords may be null and is passed on as it is.
  return settings::LoadProxySetting(FileOf(context), context.proxyPasswords);
}

int Save(const settings::ProxySetting& setting, const SettingsCommandContext& context) {
  settings::MemoryPasswordStore noStore(false);
  // With no store in the context, a local MemoryPasswordStore built with false is passed, so
  // SaveProxySetting always gets a reference.
  settings::PasswordStore& store = context.proxyPasswords != nullptr ? *context.proxyPasswords : noStore;
  const settings::ProxySaveResult saved = settings::SaveProxySetting(FileOf(context), setting, store);
  // On failure, the save's own reason and kNotSaved go to err, and the result is kSettingsRefused.
  if (!saved) {
    context.err << saved.error << '\n' << kNotSaved << '\n';
    return kSettingsRefused;
  }
  return kSettingsDone;
}

}  // namespace

// CheckProxyUrl gives text only for a refused URL; no refusal becomes "".
std::string ProxyRefusal(std::string_view url) { return settings::CheckProxyUrl(url).value_or(std::string()); }

int SetProxy(std::string_view url, const SettingsCommandContext& context) {
  // Loads the current setting first so the saved password survives a change of URL only.
  settings::ProxySetting setting = Load(context);
  setting.url = std::string(url);
  const int status = Save(setting, context);
  // Computed before the wipe below. It is true when the URL names a user but no password is kept.
  const bool needsPassword = !settings::ProxyUser(setting.url).empty() && setting.password.empty();
  // Wiped whether or not the save worked, before the status is looked at.
  system::WipeString(setting.password);
  if (status != kSettingsDone) return status;
  // An empty URL clears the proxy, and the message says the environment variables apply again.
  if (setting.url.empty()) {
    context.out << "代理已清除：连接平台时按环境变量 http_proxy、https_proxy、all_proxy、no_proxy 决定。\n";
  } else {
    context.out << "代理已保存：" << setting.url << "（优先于环境变量）。\n";
    if (needsPassword) context.out << "代理用户还没有密码：请用 velkor-grab settings proxy-password 输入。\n";
  }
  return kSettingsDone;
}

int ProxyPassword(const std::vector<std::string>& arguments, const SettingsCommandContext& context) {
  bool fromStdin = false;
  for (const std::string& argument : arguments) {
    // Any argument other than --stdin refuses the whole command. Repeating --stdin is accepted.
    if (argument != "--stdin") {
      context.err << "velkor-grab settings proxy-password 只接受 --stdin，不认识“" << argument << "”。\n";
      return kSettingsRefused;
    }
    fromStdin = true;
  }
  settings::ProxySetting setting = Load(context);
  // A URL without a user name refuses the command before any prompt, since such a password would
  // never be used.
  if (settings::ProxyUser(setting.url).empty()) {
    context.err << "还没有带用户名的代理：先设置，例如 velkor-grab settings set 代理=http://用户名@主机:端口\n"
                << kNotSaved << '\n';
    return kSettingsRefused;
  }
  PasswordReading reading =
      fromStdin ? ReadPasswordFromStream(context.in) : ReadPasswordFromTerminal(context.terminal, context.err);
  if (!reading.password) {
    context.err << reading.error << '\n' << kNotSaved << '\n';
    return kSettingsRefused;
  }
  // The old password is wiped before the new one replaces it.
  system::WipeString(setting.password);
  setting.password = std::move(*reading.password);
  // Checked before saving, to pick the message that says where the password ended up.
  const bool storeAnswers = context.proxyPasswords != nullptr && context.proxyPasswords->Available();
  const int status = Save(setting, context);
  // Wiped after the save whatever its outcome.
  system::WipeString(setting.password);
  if (status == kSettingsDone) {
    context.out << (storeAnswers ? "代理密码保存在系统密钥环中。\n"
                                 : "没有可用的系统密钥环，代理密码保存在配置文件Configuration.dll中（只有本用户可读）。\n");
  }
  return status;
}

void ShowProxy(const SettingsCommandContext& context) {
  settings::ProxySetting setting = Load(context);
  // Nothing at all is printed when no proxy is set.
  if (setting.url.empty()) return;
  // The URL is checked when saved; one edited by hand may hold anything, so it is shown plainly.
  std::string shown = setting.url;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and DEL become '?', so an escape sequence in a hand-edited URL cannot act on
    // the terminal. Bytes from 0x80 up, such as UTF-8, pass through.
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  context.out << kProxyAssignmentHead << shown << '\n';
  if (!settings::ProxyUser(setting.url).empty()) {
    // Only says whether a password is kept, never the password itself.
    context.out << "代理密码=" << (setting.password.empty() ? "(未设置)" : "(已保存)") << '\n';
  }
  system::WipeString(setting.password);
}

}  // namespace velkor::cli
