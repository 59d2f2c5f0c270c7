// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace velkor::grabbing {

// The list page of a shop area (`Settings::shopArea` 1 Taobao, 2 Paipai, 3 Baidu) and price zone
// (0 to 3), as a path below "/platform/". Zone 0 of Taobao and Baidu carries the day
// stamp. Empty for an area without list pages.
[[nodiscard]] std::string ListPath(int shopArea, int zone, const std::string& dateStamp);

// Zone 3 of Paipai and of Baidu comes in UTF-8.
[[nodiscard]] bool IsUtf8ListPage(int shopArea, int zone);

}  // namespace velkor::grabbing
