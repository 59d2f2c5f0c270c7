// SPDX-License-Identifier: MIT
#include "notify/ReachabilityWatch.h"

#include <gtest/gtest.h>

namespace velkor::notify {
namespace {

using namespace std::chrono_literals;
using Clock = ReachabilityWatch::Clock;

// With a five-minute limit, the silence starts at the first failure at t0+1s. So t0+5min is only
// 4:59 of silence, while t0+5min+2s is 5:01 and is told. The first success after that is told as
// Reachable.
TEST(ReachabilityWatch, TellsOnceWhenSilentLongerThanTheSetTimeAndOnceWhenBack) {
  ReachabilityWatch watch(5min);
  const Clock::time_point t0{};
  EXPECT_EQ(watch.OnExchange(true, t0), std::nullopt);
  EXPECT_EQ(watch.OnExchange(false, t0 + 1s), std::nullopt);
  EXPECT_EQ(watch.OnExchange(false, t0 + 5min), std::nullopt) << "not yet five minutes since the first silence";
  const auto lost = watch.OnExchange(false, t0 + 5min + 2s);
  ASSERT_TRUE(lost.has_value());
  EXPECT_EQ(lost->kind, NotificationKind::Unreachable);
  EXPECT_EQ(lost->text, "已有 5 分钟无法连接平台，程序仍在重试。");
  EXPECT_EQ(watch.OnExchange(false, t0 + 20min), std::nullopt) << "told once per silence";
  const auto back = watch.OnExchange(true, t0 + 21min);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->kind, NotificationKind::Reachable);
  EXPECT_EQ(watch.OnExchange(true, t0 + 22min), std::nullopt);
}

// A four-minute silence ended by a success says nothing. The failure at 8min starts a new silence,
// and 13min is five minutes past it, so it is told.
TEST(ReachabilityWatch, AShortSilenceIsNoNews) {
  ReachabilityWatch watch(5min);
  const Clock::time_point t0{};
  EXPECT_EQ(watch.OnExchange(false, t0), std::nullopt);
  EXPECT_EQ(watch.OnExchange(false, t0 + 4min), std::nullopt);
  EXPECT_EQ(watch.OnExchange(true, t0 + 4min + 30s), std::nullopt) << "nothing was said, so no recovery either";
  EXPECT_EQ(watch.OnExchange(false, t0 + 8min), std::nullopt) << "the silence starts afresh";
  EXPECT_TRUE(watch.OnExchange(false, t0 + 13min).has_value());
}

}  // namespace
}  // namespace velkor::notify
