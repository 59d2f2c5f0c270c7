// SPDX-License-Identifier: MIT
#include "settings/ProxySettings.h"

#include <algorithm>
#include <cctype>

#include "settings/AdvancedSettings.h"
#include "settings/IniFile.h"
#include "text/Encoding.h"

namespace velkor::settings {
namespace {

// Both the key in the advanced section and, converted to GBK, the account name under which the
// store keeps the password.
constexpr char kPasswordKeyUtf8[] = "代理密码";

std::string Gbk(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// Overwrites a copy of the password before its memory is given back; through a volatile
// pointer, so that the writes are not left out, and without a function only glibc has.
void Wipe(std::string& secret) {
  // Clears only the bytes up to size(); capacity beyond it is not touched.
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
}

// A loose check: no leading dot or hyphen, only letters, digits, "-", "." and "_"; repeated dots
// pass.
bool IsHostName(std::string_view host) {
  return !host.empty() && host.size() <= 253 && host.front() != '.' && host.front() != '-' &&
         std::all_of(host.begin(), host.end(), [](unsigned char c) {
           return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
         });
}

// Hex digits, colons and dots with at least one colon.
bool IsIpv6Literal(std::string_view inside) {
  return inside.size() >= 2 && inside.find(':') != std::string_view::npos &&
         std::all_of(inside.begin(), inside.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0 || c == ':' || c == '.'; });
}

}  // namespace

// Returns the message to show, or nothing when the URL may be saved; an empty URL means no proxy
// and passes. Checks go in order: printable ASCII, scheme, path, password, user, host, then port.
std::optional<std::string> CheckProxyUrl(std::string_view url) {
  if (url.empty()) return std::nullopt;
  const std::string example = "例如 http://127.0.0.1:3128 或 socks5h://proxy.example:1080。";
  if (!std::all_of(url.begin(), url.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; })) {
    return "「代理」只能由英文字母、数字和符号组成，不能有空格或中文：" + example;
  }
  const std::size_t schemeEnd = url.find("://");
  // Without "://" the scheme is empty and refused, so the schemeEnd + 3 below never meets npos.
  std::string scheme(url.substr(0, schemeEnd == std::string_view::npos ? 0 : schemeEnd));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme != "http" && scheme != "socks5" && scheme != "socks5h") {
    return "「代理」必须以 http://、socks5:// 或 socks5h:// 开头，" + example;
  }
  std::string_view rest = url.substr(schemeEnd + 3);
  const std::size_t pathStart = rest.find('/');
  // A single trailing "/" is allowed.
  if (pathStart != std::string_view::npos && pathStart + 1 != rest.size()) {
    return "「代理」只写协议、主机和端口，后面不能有路径，" + example;
  }
  rest = rest.substr(0, pathStart);
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view user = rest.substr(0, at);
    if (user.find(':') != std::string_view::npos) {
      return std::string("「代理」里不能写密码（别人能在配置文件或进程列表里看到）：地址里只写用户名，"
                         "如 http://alice@proxy.example:3128，密码在“网络设置...”里或用 velkor-grab settings "
                         "proxy-password 输入。");
    }
    if (user.empty()) return "「代理」的 @ 前面应是用户名，" + example;
    rest = rest.substr(at + 1);
  }
  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || !IsIpv6Literal(rest.substr(1, close - 1))) {
      return "「代理」的 IPv6 地址写法不对，" + example;
    }
    host = rest.substr(0, close + 1);
    // Any text after "]" other than ":port" leaves port empty and is refused below.
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
  } else {
    const std::size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    if (colon != std::string_view::npos) port = rest.substr(colon + 1);
    if (!IsHostName(host)) return "「代理」缺少主机名，或主机名中有不允许的字符，" + example;
  }
  if (port.empty()) return "「代理」要写出端口（主机:端口），" + example;
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ||
      std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535) {
    return "「代理」的端口必须是 1 到 65535 之间的数字，" + example;
  }
  return std::nullopt;
}

// Text before the last "@" of the authority, unchecked; empty when there is none.
std::string ProxyUser(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  std::string_view authority = url.substr(schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3);
  authority = authority.substr(0, authority.find('/'));
  const std::size_t at = authority.rfind('@');
  return at == std::string_view::npos ? std::string() : std::string(authority.substr(0, at));
}

ProxySetting LoadProxySetting(const std::filesystem::path& file, PasswordStore* store) {
  const IniFile ini = IniFile::Load(file);
  ProxySetting setting;
  setting.url = text::GbkToUtf8(ini.Read(gbk::kAdvancedSection, Gbk(kProxyKeyUtf8)));
  // Without a user no password is read.
  if (ProxyUser(setting.url).empty()) return setting;
  setting.password = text::GbkToUtf8(ini.Read(gbk::kAdvancedSection, Gbk(kPasswordKeyUtf8)));
  // One still in the file moves into the store at the next save.
  if (setting.password.empty() && store != nullptr && store->Available()) {
    if (std::optional<std::string> kept = store->Lookup(Gbk(kPasswordKeyUtf8))) {
      setting.password = text::GbkToUtf8(*kept);
      Wipe(*kept);
    }
  }
  return setting;
}

ProxySaveResult SaveProxySetting(const std::filesystem::path& file, const ProxySetting& setting,
                                 PasswordStore& store) {
  ProxySaveResult result;
  if (std::optional<std::string> problem = CheckProxyUrl(setting.url)) {
    result.error = std::move(*problem);
    return result;
  }
  const bool hasUser = !ProxyUser(setting.url).empty();
  // Without a user the password is dropped, so an empty value clears any earlier one in the file.
  const std::string& password = hasUser ? setting.password : std::string();
  std::optional<std::string> gbkPassword = text::TryUtf8ToGbk(password);
  // Refused before anything is stored or written, and the file is left as it is.
  if (!gbkPassword || password.find_first_of("\r\n") != std::string::npos) {
    result.error = "代理密码中有设置文件（GBK）无法保存的字符或换行。";
    return result;
  }
  // The store is asked first, so that the file only loses the password once the store holds it.
  const bool inStore = !password.empty() && store.Available() && store.Store(Gbk(kPasswordKeyUtf8), *gbkPassword);
  IniFileUpdate update(file);
  update.Write(gbk::kAdvancedSection, Gbk(kProxyKeyUtf8), Gbk(setting.url));
  // When the store took the password the file's copy is emptied; otherwise the file keeps it and
  // passwordInFile reports that.
  update.Write(gbk::kAdvancedSection, Gbk(kPasswordKeyUtf8), inStore ? std::string() : *gbkPassword);
  Wipe(*gbkPassword);
  // Both keys go out in one store; a failed store still leaves the password already handed to the
  // password store.
  const FileResult stored = update.Store();
  if (!stored) {
    result.error = "保存代理设置失败：" + stored.error;
    return result;
  }
  result.ok = true;
  result.passwordInFile = !inStore && !password.empty();
  return result;
}

// A schema and label of its own keep the proxy password apart from the account password's entries;
// the timeout matches the default.
std::unique_ptr<PasswordStore> MakeProxySecretStore() {
  return MakeSystemPasswordStore(std::chrono::seconds(5),
                                 SecretStoreNames{"org.velkor.TaskGrabber.Proxy", "Velkor task grabber proxy password: "});
}

}  // namespace velkor::settings
