// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "http/HttpResult.h"
#include "platform/FailureBackOff.h"
#include "platform/PlatformClient.h"
#include "platform/ThrottledSend.h"

namespace velkor::platform {

// How a login ended.
enum class LoginOutcome {
  LoggedIn,       // the logged-in page with the user's level: work may start
  WrongUserName,  // "用户名错误"
  WrongPassword,  // "密码错误！" (the Start click) or any "密码错误" (the re-login)
  NotReady,       // neither refused nor ready: "密码错误" without "！", or "我的谷仓" without "用户等级"
  Stopped,        // a stop was requested while logging in
};

// The account as typed (GBK); trimmed and escaped when sent.
struct Credentials {
  std::string userName;
  std::string password;
};

// Reads the account at the moment of each attempt, so that an edit counts from the next one.
using CredentialsSource = std::function<Credentials()>;

// One login POST with the trimmed, form-escaped user name and password; a stop cuts it.
[[nodiscard]] http::HttpResult LoginAttempt(const PlatformClient& platform, const Credentials& account,
                                            const std::stop_token& stop = {});

// The Start click's login loop and its decision on the last page: repeats until the
// platform shows the logged-in page or refuses the login, waiting after a throttle page
// and, while the platform fails, as long as the back-off says. Ends too on a stop
// request, so that a Stop click or the closing window can end a login that cannot succeed.
[[nodiscard]] LoginOutcome LogIn(const PlatformClient& platform, const CredentialsSource& account,
                                 const ThrottleWait& wait, FailureBackOff& backOff, const std::stop_token& stop);

// The re-login after an accept that brought no answer: repeats until a reply holds
// "我的谷仓", with the same pauses; ends on a stop and on a refused user name or password.
[[nodiscard]] LoginOutcome LogInAgain(const PlatformClient& platform, const CredentialsSource& account,
                                      const ThrottleWait& wait, FailureBackOff& backOff, const std::stop_token& stop);

}  // namespace velkor::platform
