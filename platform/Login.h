// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "platform/PlatformClient.h"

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

// The login POST with the trimmed, form-escaped user name and password.
[[nodiscard]] PlatformRequest LoginRequest(const Credentials& account);

// The Start click's login loop and its decision on the last page: asks until the platform
// shows the logged-in page or refuses the login. Every answer that is neither goes through
// the platform client's pauses (a throttle answer, a failure's back-off), so a platform that
// answers nonsense is asked ever less often; a stop ends the loop at once.
[[nodiscard]] LoginOutcome LogIn(PlatformClient& platform, const CredentialsSource& account,
                                 const std::stop_token& stop);

// The re-login after an accept that brought no answer: asks until a reply holds "我的谷仓",
// with the same pauses; ends on a stop and on a refused user name or password.
[[nodiscard]] LoginOutcome LogInAgain(PlatformClient& platform, const CredentialsSource& account,
                                      const std::stop_token& stop);

}  // namespace velkor::platform
