// SPDX-License-Identifier: MIT
#include "Login.h"

#include <optional>
#include <utility>
#include "http/FormEscape.h"
#include "platform/PlatformMarkers.h"

#include "text/GbkText.h"
#include "text/SpaceTrim.h"

namespace velkor::platform {

http::HttpResult LoginAttempt(const PlatformClient& platform, const Credentials& account, const std::stop_token& stop) {
  std::string body = "myname=";
  body += http::FormEscape(text::TrimSpaces(account.userName));
  body += "&mypass=";
  body += http::FormEscape(text::TrimSpaces(account.password));
  body += "&loginer.x=38&loginer.y=9";
  return platform.requests.Send(platform.Url("k_shuazuan_lochuli.asp?chuli=login&urlfan=x"), "POST", {}, body, {stop});
}

namespace {

// One login answer that is not a throttle page, after as many tries as the platform's
// failures take; nothing when a stop ended the tries.
std::optional<std::string> LoginPage(const PlatformClient& platform, const CredentialsSource& account,
                                     const ThrottleWait& wait, FailureBackOff& backOff, const std::stop_token& stop) {
  std::optional<http::HttpResult> reply = SendUntilNotThrottled([&] { return LoginAttempt(platform, account(), stop); },
                                                                wait, backOff, AfterFailure::TryAgain, stop);
  if (!reply || reply->failure == http::TransferFailure::Stopped) return std::nullopt;
  return std::move(reply->body);
}

}  // namespace

LoginOutcome LogIn(const PlatformClient& platform, const CredentialsSource& account, const ThrottleWait& wait,
                   FailureBackOff& backOff, const std::stop_token& stop) {
  const PlatformMarkers& m = Markers();
  std::string page;
  while (!text::contains(page, m.loggedIn)) {
    std::optional<std::string> reply = LoginPage(platform, account, wait, backOff, stop);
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
                        FailureBackOff& backOff, const std::stop_token& stop) {
  const PlatformMarkers& m = Markers();
  for (;;) {
    const std::optional<std::string> page = LoginPage(platform, account, wait, backOff, stop);
    if (!page) return LoginOutcome::Stopped;
    if (text::contains(*page, m.loggedIn)) return LoginOutcome::LoggedIn;
    if (text::contains(*page, m.wrongUserName)) return LoginOutcome::WrongUserName;
    if (text::contains(*page, m.wrongPassword)) return LoginOutcome::WrongPassword;
  }
}

}  // namespace velkor::platform
