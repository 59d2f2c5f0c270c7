// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformClient.h"

namespace velkor::platform {

// The addresses (below "/platform/") of the payment-confirmation buttons of a my-tasks
// page, in page order: the last quoted argument of each onClick="firmx(...)".
[[nodiscard]] std::vector<std::string> ConfirmationAddresses(std::string_view page);

// Confirms payment for every confirmation button on the user's my-tasks page of the shop
// area (`Settings::shopArea` 1 to 3), in page order, in the name of the buyer account, read afresh
// for each request. Returns the answer to the last confirmation sent; empty when none was
// sent or none was answered with a page. A button whose address cannot go on a request line
// is skipped. A stop ends the run before the next request; a confirmation already sent may
// finish within its grace. A my-tasks page that does not come, or a confirmation without a
// usable answer, is reported by the platform client and not asked again.
[[nodiscard]] std::string ConfirmPayment(PlatformClient& platform, int shopArea,
                                         const std::function<std::string()>& takerAccount, const std::stop_token& stop);

}  // namespace velkor::platform
