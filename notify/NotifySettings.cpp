// SPDX-License-Identifier: MIT
#include "notify/NotifySettings.h"

#include <string.h>

#include <array>
#include <string_view>

#include "notify/MailChannel.h"
#include "notify/WebhookChannel.h"
#include "settings/IniFile.h"
#include "system/WipeMemory.h"
#include "text/Encoding.h"
#include "text/IntegerValue.h"

namespace velkor::notify {
namespace {

// Section, keys and truth values in UTF-8; the file gets them in GBK.
constexpr char kSection[] = "通知";
constexpr char kWebhook[] = "Webhook";
constexpr char kWebhookHeader[] = "Webhook头";
constexpr char kMailServer[] = "邮件服务器";
constexpr char kMailUser[] = "邮件用户";
constexpr char kMailPassword[] = "邮件密码";
constexpr char kMailRecipients[] = "邮件收件人";
constexpr char kDesktop[] = "桌面通知";
constexpr char kUnreachableMinutes[] = "失联分钟";
// When loading, only the exact value kTrue turns desktop notifications on; anything else, or a
// missing key, reads as off.
constexpr char kTrue[] = "真";
constexpr char kFalse[] = "假";

std::string Gbk(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

// The GBK bytes of text, when GBK holds every character of it.
std::optional<std::string> GbkFaithfully(const std::string& utf8) {
  // Any text that does not come back unchanged from GBK to UTF-8 is refused, so saving never
  // silently alters a character.
  std::string gbk = text::Utf8ToGbk(utf8);
  if (text::GbkToUtf8(gbk) != utf8) return std::nullopt;
  return gbk;
}

// Overwrites a copy of a secret before its memory is given back.
void Wipe(std::string& secret) { system::WipeString(secret); }

// Pairs a key with a pointer to its member, so CheckNotifySettings runs the same two checks over
// all six text fields; desktop and the minutes are not text and are checked apart.
struct TextField {
  const char* key;
  const std::string NotifySettings::*value;
};

constexpr std::array<TextField, 6> kTextFields{{
    {kWebhook, &NotifySettings::webhookUrl},
    {kWebhookHeader, &NotifySettings::webhookHeader},
    {kMailServer, &NotifySettings::mailServer},
    {kMailUser, &NotifySettings::mailUser},
    {kMailPassword, &NotifySettings::mailPassword},
    {kMailRecipients, &NotifySettings::mailRecipients},
}};

// Puts the key between corner brackets before the complaint, as in "「Webhook」不能包含换行。".
std::string Named(const char* key, std::string_view complaint) {
  return "「" + std::string(key) + "」" + std::string(complaint);
}

}  // namespace

NotifySettings LoadNotifySettings(const std::filesystem::path& file) {
  const settings::IniFile ini = settings::IniFile::Load(file);
  const std::string section = Gbk(kSection);
  // Section and key names are looked up in GBK, and each value is turned back into UTF-8.
  const auto read = [&](const char* key) { return text::GbkToUtf8(ini.Read(section, Gbk(key))); };
  NotifySettings s;
  s.webhookUrl = read(kWebhook);
  s.webhookHeader = read(kWebhookHeader);
  s.mailServer = read(kMailServer);
  s.mailUser = read(kMailUser);
  s.mailPassword = read(kMailPassword);
  s.mailRecipients = read(kMailRecipients);
  s.desktop = read(kDesktop) == kTrue;
  const int minutes = text::IntegerValue(ini.Read(section, Gbk(kUnreachableMinutes)));
  // A value not above zero gives the default 5; a value above 1440 is kept here and refused later
  // by CheckNotifySettings.
  s.unreachableMinutes = minutes > 0 ? minutes : kDefaultUnreachableMinutes;
  return s;
}

NotifySettings LoadNotifySettings(const std::filesystem::path& file, settings::PasswordStore& store) {
  NotifySettings s = LoadNotifySettings(file);
  // The store is consulted only when a secret is missing from the file and the store is available;
  // otherwise the file's values stand.
  if ((!s.webhookHeader.empty() && !s.mailPassword.empty()) || !store.Available()) return s;
  const auto fromStore = [&](const char* key, std::string& secret) {
    if (!secret.empty()) return;  // one still in the file moves into the store at the next save
    // The store holds the secret in GBK, and that copy is wiped once it has been converted to
    // UTF-8.
    if (std::optional<std::string> kept = store.Lookup(Gbk(key))) {
      secret = text::GbkToUtf8(*kept);
      Wipe(*kept);
    }
  };
  fromStore(kWebhookHeader, s.webhookHeader);
  fromStore(kMailPassword, s.mailPassword);
  return s;
}

std::optional<std::string> CheckNotifySettings(const NotifySettings& s) {
  // Line breaks are checked before the GBK round trip, and the first failing field, in the array's
  // order, is the one named.
  for (const TextField& field : kTextFields) {
    const std::string& value = s.*field.value;
    if (value.find_first_of("\r\n") != std::string::npos) return Named(field.key, "不能包含换行。");
    if (!GbkFaithfully(value)) return Named(field.key, "含有设置文件（GBK）无法保存的字符。");
  }
  // An empty URL means no webhook and is not checked.
  if (!s.webhookUrl.empty() && !IsWebhookUrl(s.webhookUrl)) {
    return Named(kWebhook, "必须是以 http:// 或 https:// 开头的地址。");
  }
  if (!s.webhookHeader.empty() && !IsHeaderLine(s.webhookHeader)) {
    return Named(kWebhookHeader, "必须是一行“名称: 值”，例如 Authorization: Bearer 令牌。");
  }
  if (!s.mailServer.empty()) {
    if (!IsMailServerUrl(s.mailServer)) {
      return Named(kMailServer, "必须以 smtp://（STARTTLS）或 smtps:// 开头，例如 smtps://smtp.example.com。");
    }
    // Recipients are required only when a mail server is set, and each parsed address must pass
    // IsMailAddress.
    const std::vector<std::string> recipients = ParseRecipients(s.mailRecipients);
    if (recipients.empty()) return Named(kMailRecipients, "不能为空。");
    for (const std::string& address : recipients) {
      if (!IsMailAddress(address)) return Named(kMailRecipients, "中有无效的地址：" + address);
    }
  }
  // The range is 1 to kMostUnreachableMinutes, 24 × 60 = 1440.
  if (s.unreachableMinutes < 1 || s.unreachableMinutes > kMostUnreachableMinutes) {
    return Named(kUnreachableMinutes, "必须是 1 到 1440 之间的分钟数。");
  }
  return std::nullopt;
}

NotifySaveResult SaveNotifySettings(const std::filesystem::path& file, const NotifySettings& s,
                                    settings::PasswordStore& store) {
  NotifySaveResult result;
  if (std::optional<std::string> problem = CheckNotifySettings(s)) {
    result.error = std::move(*problem);
    return result;
  }
  // The store is asked first, so that the file only loses a secret once the store holds it.
  const bool storeAnswers = store.Available();
  const auto keepInStore = [&](const char* key, const std::string& secret) {
    std::string gbk = Gbk(secret);
    // When the store did not answer, Store is never called and the secret stays in the file; the
    // GBK copy is wiped either way.
    const bool kept = storeAnswers && store.Store(Gbk(key), gbk);
    Wipe(gbk);
    return kept;
  };
  const bool headerInStore = keepInStore(kWebhookHeader, s.webhookHeader);
  const bool passwordInStore = keepInStore(kMailPassword, s.mailPassword);

  settings::IniFileUpdate update(file);
  const std::string section = Gbk(kSection);
  const auto write = [&](const char* key, std::string_view value) { update.Write(section, Gbk(key), Gbk(value)); };
  write(kWebhook, s.webhookUrl);
  // A secret the store took is written as an empty value, which is what makes the loading overload
  // look it up in the store.
  write(kWebhookHeader, headerInStore ? std::string_view() : std::string_view(s.webhookHeader));
  write(kMailServer, s.mailServer);
  write(kMailUser, s.mailUser);
  write(kMailPassword, passwordInStore ? std::string_view() : std::string_view(s.mailPassword));
  write(kMailRecipients, s.mailRecipients);
  write(kDesktop, s.desktop ? kTrue : kFalse);
  write(kUnreachableMinutes, std::to_string(s.unreachableMinutes));
  // All keys are written by one Store call; if it fails, result.ok stays false and the result
  // carries the file's error.
  const settings::FileResult stored = update.Store();
  if (!stored) {
    result.error = "保存通知设置失败：" + stored.error;
    return result;
  }
  result.ok = true;
  // Set only for a non-empty secret that the store did not take; an empty value in the file holds
  // no secret.
  result.secretsInFile = (!headerInStore && !s.webhookHeader.empty()) || (!passwordInStore && !s.mailPassword.empty());
  return result;
}

std::unique_ptr<settings::PasswordStore> MakeNotifySecretStore() {
  return settings::MakeSystemPasswordStore(
      std::chrono::seconds(5),
      settings::SecretStoreNames{"org.velkor.TaskGrabber.Notify", "Velkor task grabber notification secret: "});
}

}  // namespace velkor::notify
