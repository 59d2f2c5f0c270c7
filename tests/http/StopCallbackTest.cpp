// SPDX-License-Identifier: MIT
// The requests and pauses are cut short by std::stop_callback. Taking a callback away while
// a stop is running it waits on a semaphore; a semaphore that misses its wake-up (MinGW's
// libstdc++ 12 on its atomic wait) makes that wait, and so the Stop, last for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <stop_token>
#include <thread>

namespace velkor::http {
namespace {

TEST(StopCallback, TakenAwayWhileAStopRunsItAlwaysReturns) {
  constexpr int kRounds = 2000;
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  std::thread rounds([&finished] {
    for (int i = 0; i < kRounds; ++i) {
      std::stop_source source;
      std::atomic<bool> running{false};
      std::thread stopper;
      {
        const std::stop_callback callback(source.get_token(), [&running] {
          running = true;
          std::this_thread::yield();
        });
        stopper = std::thread([&source] { source.request_stop(); });
        // The callback is taken away while the other thread is inside it.
        while (!running) std::this_thread::yield();
      }
      stopper.join();
    }
    finished.set_value();
  });
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "a stop_callback taken away during its stop never returned";
    // The stuck thread cannot be joined: end here with the failure said.
    std::_Exit(1);
  }
  rounds.join();
}

}  // namespace
}  // namespace velkor::http
