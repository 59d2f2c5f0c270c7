// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/WorkContext.h"

namespace velkor::platform {

// How a login ended.
enum class LoginOutcome {
  LoggedIn,       // the logged-in page with the user's level: work may start
  WrongUserName,  // "用户名错误"
  WrongPassword,  // "密码错误！" (the Start click) or any "密码错误" (the re-login)
  NotReady,       // neither refused nor ready: "密码错误" without "！", or "我的谷仓" without "用户等级"
  Stopped,        // the stop flag was raised while logging in
};

// One login POST with the trimmed, form-escaped user name and password read live from
// the window; returns the answer's body (empty after a failure).
[[nodiscard]] std::string LoginAttempt(const WorkContext& context);

// The Start click's login loop and its decision on the last page: repeats until the
// platform shows the logged-in page or refuses the login; a throttled answer costs a
// pause. Ends too when the stop flag is raised, so that a Stop click or the closing
// window can end a login that cannot succeed.
[[nodiscard]] LoginOutcome LogIn(const WorkContext& context);

// The accept handler's re-login after an empty answer: repeats until a reply holds
// "我的谷仓"; ends on a stop and on a refused user name or password.
[[nodiscard]] LoginOutcome LogInAgain(const WorkContext& context);

}  // namespace velkor::platform
