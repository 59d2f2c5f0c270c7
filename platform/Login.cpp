// SPDX-License-Identifier: MIT
#include "Login.h"

#include "http/FormEscape.h"
#include "http/StoppablePause.h"
#include "platform/PlatformMarkers.h"
#include "platform/SpaceTrim.h"
#include "settings/Settings.h"
#include "text/GbkText.h"

namespace velkor::platform {

std::string LoginAttempt(const WorkContext& context) {
  const std::string name = http::FormEscape(TrimSpaces(context.window.ReadText(&settings::Settings::userName)));
  const std::string password = http::FormEscape(TrimSpaces(context.window.ReadText(&settings::Settings::password)));
  std::string body = "myname=";
  body += name;
  body += "&mypass=";
  body += password;
  body += "&loginer.x=38&loginer.y=9";
  return context.requests.HttpRequest(context.PlatformUrl("k_shuazuan_lochuli.asp?chuli=login&urlfan=x"), "POST", {},
                                      body);
}

LoginOutcome LogIn(const WorkContext& context) {
  const PlatformMarkers& m = Markers();
  std::string page;
  for (;;) {
    if (text::contains(page, m.loggedIn)) break;
    if (context.Stopped()) return LoginOutcome::Stopped;
    page = LoginAttempt(context);
    if (IsThrottled(page)) http::StoppablePause(context.pacing.throttlePauseMs, context.stop);
    if (text::contains(page, m.wrongUserName)) break;
    if (text::contains(page, m.wrongPassword)) break;
  }
  if (text::contains(page, m.wrongUserName)) return LoginOutcome::WrongUserName;
  if (text::contains(page, m.wrongPasswordBang)) return LoginOutcome::WrongPassword;
  if (text::contains(page, m.userLevel)) return LoginOutcome::LoggedIn;
  return LoginOutcome::NotReady;
}

LoginOutcome LogInAgain(const WorkContext& context) {
  const PlatformMarkers& m = Markers();
  for (;;) {
    if (context.Stopped()) return LoginOutcome::Stopped;
    const std::string page = LoginAttempt(context);
    if (IsThrottled(page)) http::StoppablePause(context.pacing.throttlePauseMs, context.stop);
    if (text::contains(page, m.loggedIn)) return LoginOutcome::LoggedIn;
    if (text::contains(page, m.wrongUserName)) return LoginOutcome::WrongUserName;
    if (text::contains(page, m.wrongPassword)) return LoginOutcome::WrongPassword;
  }
}

}  // namespace velkor::platform
