// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace velkor::win {

// The platform's login page below its base URL (scheme and host).
[[nodiscard]] std::wstring LoginPageUrl(std::string_view platformBaseUrl);

// An http or https address with a host and no character a shell would read otherwise.
[[nodiscard]] bool IsWebAddress(std::wstring_view url);

// Opens a web address in the user's default browser (ShellExecuteW "open"); anything that
// is not one is never handed to the shell. False when nothing was opened.
bool OpenInDefaultBrowser(std::wstring_view url);

}  // namespace velkor::win
