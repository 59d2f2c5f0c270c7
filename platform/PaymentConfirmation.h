// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/WorkContext.h"

namespace velkor::platform {

// Confirms payment for every confirmation button on the user's my-tasks page of the
// chosen shop area, in page order, in the name of the buyer account (编辑框_小号).
// Returns the answer to the last confirmation sent; empty when none was sent. A button
// whose address cannot go on a request line is skipped.
[[nodiscard]] std::string ConfirmPayment(const WorkContext& context);

}  // namespace velkor::platform
