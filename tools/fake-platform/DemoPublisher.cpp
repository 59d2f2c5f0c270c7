// SPDX-License-Identifier: MIT
#include "tools/fake-platform/DemoPublisher.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "tools/fake-platform/PlatformPages.h"

namespace velkor::fake {

namespace {

// Each task's publisher is drawn uniformly from these names by MakeTask.
constexpr std::array kPublishers = {"淘气小店", "vk_seller", "阿里小王", "天天好物", "meimei88", "旺旺铺子",
                                    "张三",     "李四家",    "bestbuy2010", "小雨点", "优品汇",  "kiki_shop"};

// Each task's praise column is drawn uniformly from these cells; one carries inline markup, so the
// list page holds HTML inside a cell as well as plain text.
constexpr std::array kPraiseCells = {"马上带字好评",  "马上<b>不</b>带字好评", "1天后带字好评",
                                     "2天后带字好评", "3天后带字好评",         "马上带字好评，收货后1天后带字好评"};

}  // namespace

// A seed of 0 draws one from std::random_device; any other seed makes the sequence of MakeTask and
// PublishOne draws repeatable, though when the competitor acts still depends on the clock.
DemoPublisher::DemoPublisher(FakePlatform& platform, DemoOptions options)
    : m_platform(platform), m_options(options), m_random(options.seed != 0 ? options.seed : std::random_device{}()) {
  for (int i = 0; i < m_options.initialTasks; ++i) PublishOne();
  // The thread starts only after the initial tasks, so those are published without contention; Run
  // then publishes its first task at once, because its first deadline is the current time.
  if (m_options.start) m_thread = std::thread([this] { Run(); });
}

DemoPublisher::~DemoPublisher() {
  {
    // m_stop is set under the mutex so that Run's wait predicate cannot miss it between checking
    // and sleeping.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

// MakeTask uses m_random without locking, so it is called only from PublishOne while m_mutex is
// held.
TaskSpec DemoPublisher::MakeTask() {
  auto chance = [this](double share) { return std::uniform_real_distribution<double>(0, 1)(m_random) < share; };
  auto pick = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); };
  TaskSpec task;
  task.area = pick(1, 3);
  task.publisher = kPublishers[static_cast<size_t>(pick(0, static_cast<int>(kPublishers.size()) - 1))];
  task.praiseCell = kPraiseCells[static_cast<size_t>(pick(0, static_cast<int>(kPraiseCells.size()) - 1))];
  // Deposits across the price zones: 1-30, 31-100, 101 and up.
  int yuan = 0;
  // The zone is drawn first, so each price zone gets about a third of the tasks however wide its
  // yuan range is.
  switch (pick(1, 3)) {
    case 1: yuan = pick(1, 30); break;
    case 2: yuan = pick(31, 100); break;
    default: yuan = pick(101, 600); break;
  }
  // Only deposits of 30 yuan or less get cents: yuan 12 with pick 3 gives "12.75", while yuan 45
  // always gives "45.00".
  const int cents = yuan > 30 ? 0 : pick(0, 3) * 25;
  char deposit[32];
  std::snprintf(deposit, sizeof(deposit), "%d.%02d", yuan, cents);
  task.deposit = deposit;
  task.publishTime = pages::LocalClockText();
  task.publishTimeAsListItem = chance(0.1);
  return task;
}

// The draws are ordered: takenShare first, then refusedShare and lostShare only for open tasks,
// with Refused checked before Lost. With the defaults about 15% are taken, and of the rest 2% are
// refused and 8% of the remainder are lost.
int DemoPublisher::PublishOne() {
  std::lock_guard lock(m_mutex);
  auto chance = [this](double share) { return std::uniform_real_distribution<double>(0, 1)(m_random) < share; };
  TaskSpec task = MakeTask();
  AcceptOutcome outcome = AcceptOutcome::Won;
  const bool taken = chance(m_options.takenShare);
  if (!taken) {
    if (chance(m_options.refusedShare)) {
      outcome = AcceptOutcome::Refused;
    } else if (chance(m_options.lostShare)) {
      outcome = AcceptOutcome::Lost;
    }
  }
  // The platform locks its own mutex while m_mutex is held, so the lock order here is this
  // publisher's mutex, then the platform's.
  const int id = m_platform.AddTask(std::move(task), outcome);
  if (taken) {
    m_platform.TakeByOther(id);
  } else if (outcome == AcceptOutcome::Won && chance(m_options.competitorShare)) {
    const auto lo = m_options.competitorMin.count();
    // hi is raised to lo, so a competitorMax below competitorMin gives a fixed delay of
    // competitorMin.
    const auto hi = std::max(lo, m_options.competitorMax.count());
    const auto after = std::chrono::milliseconds(std::uniform_int_distribution<long long>(lo, hi)(m_random));
    m_races.push_back({std::chrono::steady_clock::now() + after, id});
  }
  m_published.push_back(id);
  // m_published always shrinks to keepTasks, but a won task is only dropped from this list and
  // never removed from the platform.
  while (m_published.size() > m_options.keepTasks) {
    // Tasks the account has won stay, so that their payment buttons stay too.
    const int oldest = m_published.front();
    m_published.erase(m_published.begin());
    const auto won = m_platform.WonTaskIds();
    if (std::find(won.begin(), won.end(), oldest) == won.end()) m_platform.RemoveTask(oldest);
  }
  return id;
}

// Due races are collected under m_mutex, and TakeByOther runs after it is released, so the
// platform's lock is never taken inside this one here.
void DemoPublisher::RunCompetitor(std::chrono::steady_clock::time_point now) {
  std::vector<int> due;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_races.begin(); it != m_races.end();) {
      if (it->when <= now) {
        due.push_back(it->taskId);
        it = m_races.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (int id : due) m_platform.TakeByOther(id);  // no effect on a task already won
}

void DemoPublisher::Run() {
  auto nextPublish = std::chrono::steady_clock::now();
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextPublish) {
      PublishOne();
      nextPublish = now + m_options.publishInterval;
    }
    RunCompetitor(now);
    std::unique_lock lock(m_mutex);
    auto wakeAt = nextPublish;
    // The thread sleeps until the next publish or the earliest pending race, whichever comes
    // first.
    for (const auto& race : m_races) wakeAt = std::min(wakeAt, race.when);
    // wait_until with a predicate returns true only once m_stop is set; a timeout returns false
    // and the loop runs again.
    if (m_wake.wait_until(lock, wakeAt, [this] { return m_stop; })) return;
  }
}

}  // namespace velkor::fake
