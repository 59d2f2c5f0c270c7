// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "tools/fake-platform/Answer.h"
#include "tools/fake-platform/Misbehaviour.h"
#include "tools/fake-platform/RecordingServer.h"

// The answers of a misbehaving platform, on the wire (Misbehaviour.h says what each kind
// does). The refusal is the platform's own business (it closes its listener); every other
// kind is answered here.
namespace velkor::fake {

// Answers one request the way `misbehaviour` says. `page` is the platform's own answer to
// it, which the kinds the platform carries out mangle; `location` is where the redirect
// kinds send the client. Returns an answer for the server to send as usual, or nothing
// when the exchange was answered (or cut) here.
[[nodiscard]] std::optional<Answer> Misanswer(const Misbehaviour& misbehaviour, const Answer& page,
                                              std::string_view location, Exchange& exchange);

}  // namespace velkor::fake
