// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace velkor::platform {

// An address cut from a page (an accept link, a payment button's target) goes on the
// request line as it stands; one holding a control character or ASCII white space
// would split or corrupt that line, so it is not requested at all.
[[nodiscard]] bool IsRequestablePath(std::string_view path);

}  // namespace velkor::platform
