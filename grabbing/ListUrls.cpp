// SPDX-License-Identifier: MIT
#include "ListUrls.h"

namespace velkor::grabbing {

std::string ListPath(int shopArea, int zone, const std::string& dateStamp) {
  const char* script = nullptr;
  // Only areas 1 to 3 have list pages; any other area returns an empty path before the zone is
  // checked.
  switch (shopArea) {
    case 1:
      script = "taobaoList.asp";
      break;
    case 2:
      script = "paipaiList.asp";
      break;
    case 3:
      script = "youaList.asp";
      break;
    default:
      return {};
  }
  if (zone < 0 || zone > 3) return {};
  std::string path = script;
  path += "?looklei=";
  // The zone is 0 to 3 here, so one digit is enough: zone 2 gives "?looklei=2".
  path += static_cast<char>('0' + zone);
  // Area 2 never gets the time parameter, even in zone 0.
  if (zone == 0 && shopArea != 2) {
    path += "&time=";
    path += dateStamp;
  }
  return path;
}

bool IsUtf8ListPage(int shopArea, int zone) { return zone == 3 && (shopArea == 2 || shopArea == 3); }

}  // namespace velkor::grabbing
