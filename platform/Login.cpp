// SPDX-License-Identifier: MIT
#include "Login.h"

#include <optional>
#include <utility>

#include "http/FormEscape.h"
#include "platform/PlatformMarkers.h"
#include "text/GbkText.h"
#include "text/SpaceTrim.h"

namespace velkor::platform {

PlatformRequest LoginRequest(const Credentials& account) {
  PlatformRequest request;
  request.path = "k_shuazuan_lochuli.asp?chuli=login&urlfan=x";
  request.method = "POST";
  request.body = "myname=";
  request.body += http::FormEscape(text::TrimSpaces(account.userName));
  request.body += "&mypass=";
  request.body += http::FormEscape(text::TrimSpaces(account.password));
  request.body += "&loginer.x=38&loginer.y=9";
  return request;
}

namespace {

// The first login answer the step recognises (the logged-in page or a refusal), after as
// many tries as the platform's throttle answers and failures take; nothing after a stop.
std::optional<std::string> LoginPage(PlatformClient& platform, const CredentialsSource& account,
                                     const std::stop_token& stop) {
  for (;;) {
    StepAnswer answer = platform.Exchange(Step::Login, LoginRequest(account()), stop);
    switch (answer.reading) {
      case Reading::Stopped:
        return std::nullopt;
      case Reading::Expected:
        return std::move(answer.exchange.body);
      case Reading::SlowDown:
      case Reading::Failure:
        break;  // the platform client waits before the next one
    }
  }
}

}  // namespace

LoginOutcome LogIn(PlatformClient& platform, const CredentialsSource& account, const std::stop_token& stop) {
  const PlatformMarkers& m = Markers();
  const std::optional<std::string> page = LoginPage(platform, account, stop);
  if (!page) return LoginOutcome::Stopped;
  if (text::contains(*page, m.wrongUserName)) return LoginOutcome::WrongUserName;
  if (text::contains(*page, m.wrongPasswordBang)) return LoginOutcome::WrongPassword;
  if (text::contains(*page, m.userLevel)) return LoginOutcome::LoggedIn;
  return LoginOutcome::NotReady;
}

LoginOutcome LogInAgain(PlatformClient& platform, const CredentialsSource& account, const std::stop_token& stop) {
  const PlatformMarkers& m = Markers();
  const std::optional<std::string> page = LoginPage(platform, account, stop);
  if (!page) return LoginOutcome::Stopped;
  if (text::contains(*page, m.loggedIn)) return LoginOutcome::LoggedIn;
  if (text::contains(*page, m.wrongUserName)) return LoginOutcome::WrongUserName;
  return LoginOutcome::WrongPassword;  // the only other page the login step takes
}

}  // namespace velkor::platform
