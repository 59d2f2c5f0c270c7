// SPDX-License-Identifier: MIT
#include "PaymentConfirmation.h"

#include "platform/RequestPath.h"
#include "platform/SpaceTrim.h"
#include "settings/Settings.h"
#include "text/GbkText.h"

namespace velkor::platform {
namespace {

// The my-tasks page of each shop area (组合框_店铺 items 1 to 3).
const char* MyTasksPath(int shopArea) {
  switch (shopArea) {
    case 1:
      return "k_renwu.asp?chuli=myrenwu&lei=?";
    case 2:
      return "p_renwu.asp?chuli=myrenwu&lei=?";
    case 3:
      return "Y_renwu.asp?chuli=myrenwu&lei=?";
    default:
      return nullptr;
  }
}

// onClick="firmx( ... ,'address')" : the last quoted argument is the address.
constexpr std::string_view kButtonMarker = "onClick=\"firmx";
constexpr std::string_view kClosingMarker = "')\"";

}  // namespace

std::string ConfirmPayment(const WorkContext& context) {
  std::string page;
  if (const char* path = MyTasksPath(context.window.ReadShopArea()))
    page = context.requests.HttpRequest(context.PlatformUrl(path));

  // Every area's confirmation names the Taobao my-tasks page as its referrer.
  const std::string referer = "Referer: " + context.PlatformUrl("k_renwu.asp?chuli=myrenwu&lei=?") + "\r\n";
  constexpr int kMarkerLength = static_cast<int>(kButtonMarker.size());
  std::string result;
  int p = 0;
  for (;;) {
    const int m = text::find(page, kButtonMarker, p + 1);
    if (m == text::kNotFound || context.Stopped()) break;
    p = m + kMarkerLength;
    const int e = text::find(page, kClosingMarker, p);
    std::string address = e == text::kNotFound ? std::string() : text::mid(page, p, e - p);
    if (text::contains(address, "'")) {
      const int q = text::findLast(address, "'");
      address = text::mid(address, q + 1, static_cast<int>(address.size()) - q);
    }
    if (!IsRequestablePath(address)) continue;
    const std::string body = "thexiaohao=" + TrimSpaces(context.window.ReadText(&settings::Settings::takerAccount));
    result = context.requests.HttpRequest(context.PlatformUrl(address), "POST", referer, body);
  }
  return result;
}

}  // namespace velkor::platform
