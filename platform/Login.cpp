// SPDX-License-Identifier: MIT
#include "Login.h"

#include "http/FormEscape.h"
#include "platform/PlatformMarkers.h"
#include "text/GbkText.h"
#include "text/SpaceTrim.h"

namespace velkor::platform {

std::string LoginAttempt(const PlatformClient& platform, const Credentials& account) {
  std::string body = "myname=";
  body += http::FormEscape(text::TrimSpaces(account.userName));
  body += "&mypass=";
  body += http::FormEscape(text::TrimSpaces(account.password));
  body += "&loginer.x=38&loginer.y=9";
  return platform.requests.HttpRequest(platform.Url("k_shuazuan_lochuli.asp?chuli=login&urlfan=x"), "POST", {}, body);
}

LoginOutcome LogIn(const PlatformClient& platform, const CredentialsSource& account, const ThrottleWait& wait,
                   const std::stop_token& stop) {
  const PlatformMarkers& m = Markers();
  std::string page;
  while (!text::contains(page, m.loggedIn)) {
    std::optional<std::string> reply =
        SendUntilNotThrottled([&] { return LoginAttempt(platform, account()); }, wait, stop);
    if (!reply) return LoginOutcome::Stopped;
    page = std::move(*reply);
    if (text::contains(page, m.wrongUserName) || text::contains(page, m.wrongPassword)) break;
  }
  if (text::contains(page, m.wrongUserName)) return LoginOutcome::WrongUserName;
  if (text::contains(page, m.wrongPasswordBang)) return LoginOutcome::WrongPassword;
  if (text::contains(page, m.userLevel)) return LoginOutcome::LoggedIn;
  return LoginOutcome::NotReady;
}

LoginOutcome LogInAgain(const PlatformClient& platform, const CredentialsSource& account, const ThrottleWait& wait,
                        const std::stop_token& stop) {
  const PlatformMarkers& m = Markers();
  for (;;) {
    const std::optional<std::string> page =
        SendUntilNotThrottled([&] { return LoginAttempt(platform, account()); }, wait, stop);
    if (!page) return LoginOutcome::Stopped;
    if (text::contains(*page, m.loggedIn)) return LoginOutcome::LoggedIn;
    if (text::contains(*page, m.wrongUserName)) return LoginOutcome::WrongUserName;
    if (text::contains(*page, m.wrongPassword)) return LoginOutcome::WrongPassword;
  }
}

}  // namespace velkor::platform
