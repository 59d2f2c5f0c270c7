// SPDX-License-Identifier: MIT
#include "PaymentConfirmation.h"

#include "platform/RequestPath.h"
#include "text/GbkText.h"
#include "text/SpaceTrim.h"

namespace velkor::platform {
namespace {

// The my-tasks page of each shop area (`Settings::shopArea` 1 to 3).
const char* MyTasksPath(int shopArea) {
  // Any area outside 1 to 3 gives nullptr, which makes ConfirmPayment return empty before any
  // request is sent.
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

std::vector<std::string> ConfirmationAddresses(std::string_view page) {
  constexpr int kMarkerLength = static_cast<int>(kButtonMarker.size());
  std::vector<std::string> addresses;
  int p = 0;
  for (;;) {
    // After a match p sits past that marker, so the next search cannot find the same button again.
    const int m = text::find(page, kButtonMarker, p + 1);
    if (m == text::kNotFound) break;
    p = m + kMarkerLength;
    const int e = text::find(page, kClosingMarker, p);
    // A button with no closing marker after it yields an empty address, but the address still
    // takes its place in the list.
    std::string address = e == text::kNotFound ? std::string() : text::mid(page, p, e - p);
    if (text::contains(address, "'")) {
      const int q = text::findLast(address, "'");
      // Keeps what follows the last quote. Example: the cut text x','a.asp?id=7 has its last quote
      // at 3, so the text from 4 on, a.asp?id=7, is the address.
      address = text::mid(address, q + 1, static_cast<int>(address.size()) - q);
    }
    addresses.push_back(std::move(address));
  }
  return addresses;
}

std::string ConfirmPayment(PlatformClient& platform, int shopArea, const std::function<std::string()>& takerAccount,
                           const std::stop_token& stop) {
  const char* path = MyTasksPath(shopArea);
  if (path == nullptr) return {};
  // MyTasks is not a decisive step, so the client cuts it after the stall time-out; anything but
  // the expected page ends the run with nothing confirmed.
  const StepAnswer myTasks = platform.Exchange(Step::MyTasks, PlatformRequest{path}, stop);
  if (!myTasks.expected()) return {};

  // Every area's confirmation names the Taobao my-tasks page as its referrer.
  const std::string referer = "Referer: " + platform.Url("k_renwu.asp?chuli=myrenwu&lei=?") + "\r\n";
  std::string result;
  for (const std::string& address : ConfirmationAddresses(myTasks.exchange.body)) {
    if (stop.stop_requested()) break;
    if (!IsRequestablePath(address)) continue;
    // The referer line carries its own CRLF as the request's extra headers, and the body names the
    // account with its spaces trimmed.
    PlatformRequest confirmation{address, "POST", referer, "thexiaohao=" + text::TrimSpaces(takerAccount())};
    StepAnswer answer = platform.Exchange(Step::PaymentConfirmation, confirmation, stop);
    // Each answer overwrites result, so an unusable last answer empties it even when an earlier
    // confirmation was answered.
    result = answer.expected() ? std::move(answer.exchange.body) : std::string();
  }
  return result;
}

}  // namespace velkor::platform
