// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace velkor::platform {

// What an exchange with the platform is for. Each step knows which answer it expects, and
// keeps its own spell of failures; the pause a failure or a throttle answer asks for holds
// for the next request of every step.
enum class Step {
  Login,                // the login POST (at Start, and again after an accept without answer)
  Clock,                // the clock page
  ListPage,             // a task-list page
  Accept,               // an accept request
  MyTasks,              // the my-tasks page, before the payment confirmations
  PaymentConfirmation,  // one payment confirmation
};

inline constexpr std::array<Step, 6> kSteps = {Step::Login,  Step::Clock,   Step::ListPage,
                                               Step::Accept, Step::MyTasks, Step::PaymentConfirmation};

[[nodiscard]] constexpr std::size_t StepIndex(Step step) { return static_cast<std::size_t>(step); }

// The answer decides something that must not be asked twice: the request is never repeated
// on its own, may finish within its grace after a stop, and keeps the long time-out.
[[nodiscard]] constexpr bool IsDecisive(Step step) {
  return step == Step::Accept || step == Step::PaymentConfirmation;
}

}  // namespace velkor::platform
