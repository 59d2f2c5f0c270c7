// SPDX-License-Identifier: MIT
// The demo's publisher: every area, price zone and praise mode turns up, some tasks come
// already taken or refuse the user, the competitor takes some, old tasks go.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "text/IntegerValue.h"
#include "tools/fake-platform/DemoPublisher.h"

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;

// Publishes 400 tasks by hand with a fixed seed and checks the spread: every area, each of three
// deposit bands, more than five publishers, every praise marker, some list-item publish times and
// some refusals, with the taken count inside loose bounds. The competitor then takes more than 50
// further tasks.
TEST(DemoPublisherTest, PublishesAcrossAreasZonesAndPraiseModes) {
  FakePlatform platform;
  DemoOptions options;
  options.start = false;
  options.initialTasks = 0;
  options.seed = 7;
  // A keep limit above 400 means no published task is dropped, which the exact size check below
  // relies on.
  options.keepTasks = 1000;
  options.refusedShare = 0.05;
  DemoPublisher publisher(platform, options);
  for (int i = 0; i < 400; ++i) publisher.PublishOne();

  const auto tasks = platform.Tasks();
  ASSERT_EQ(tasks.size(), 400u);
  std::set<int> areas, zones;
  std::set<std::string> publishers;
  int taken = 0, refused = 0, listItems = 0;
  bool praise[5] = {};
  // One marker per praise mode, each searched for as a substring of a task's praise cell; the
  // second holds literal bold tags.
  const char* markers[5] = {"马上带字好评", "马上<b>不</b>带字好评", "1天后带字好评", "2天后带字好评", "3天后带字好评"};
  for (const auto& t : tasks) {
    areas.insert(t.listing.area);
    const int yuan = text::IntegerValue(t.listing.deposit);
    // Deposit bands by whole yuan: up to 30 is band 1, 31 to 100 is band 2, above 100 is band 3.
    zones.insert(yuan <= 30 ? 1 : yuan <= 100 ? 2 : 3);
    publishers.insert(t.listing.publisher);
    taken += t.taken ? 1 : 0;
    refused += t.outcome == AcceptOutcome::Refused ? 1 : 0;
    listItems += t.listing.publishTimeAsListItem ? 1 : 0;
    for (int m = 0; m < 5; ++m) praise[m] = praise[m] || t.listing.praiseCell.find(markers[m]) != std::string::npos;
  }
  EXPECT_EQ(areas, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(zones, (std::set<int>{1, 2, 3}));
  EXPECT_GT(publishers.size(), 5u);
  for (int m = 0; m < 5; ++m) EXPECT_TRUE(praise[m]) << markers[m];
  // Taken tasks must fall strictly between 20 and 120 of the 400. This is a loose window on the
  // taken share that seed 7 meets without pinning an exact count.
  EXPECT_GT(taken, 20);
  EXPECT_LT(taken, 120);
  EXPECT_GT(refused, 0);
  EXPECT_GT(listItems, 0);

  // The competitor's time comes: some open tasks are taken.
  const int takenBefore = taken;
  // Runs the competitor as of an hour from now, so it acts on open tasks as though their time had
  // come.
  publisher.RunCompetitor(std::chrono::steady_clock::now() + 1h);
  int takenAfter = 0;
  for (const auto& t : platform.Tasks()) takenAfter += t.taken ? 1 : 0;
  EXPECT_GT(takenAfter, takenBefore + 50);
}

// Every random share is zero and the keep limit is five, so twelve published tasks are trimmed to
// the five newest. A task won by a client survives the trimming.
TEST(DemoPublisherTest, KeepsTheNewestTasksButNeverAWonOne) {
  FakePlatform platform;
  DemoOptions options;
  options.start = false;
  options.initialTasks = 0;
  options.seed = 3;
  options.keepTasks = 5;
  options.takenShare = 0;
  options.lostShare = 0;
  options.refusedShare = 0;
  options.competitorShare = 0;
  DemoPublisher publisher(platform, options);
  const int first = publisher.PublishOne();
  const int second = publisher.PublishOne();
  // Win the first the way a client does.
  const auto listing = platform.Tasks().front().listing;
  httplib::Client client(platform.baseUrl());
  const std::string target = "/platform/" + listing.acceptPath;
  // Paths containing pjie are accepted by a form POST naming an account, and others by a plain
  // GET.
  ASSERT_TRUE(listing.acceptPath.find("pjie") != std::string::npos
                  ? client.Post(target.c_str(), "thexiaohao=t", "application/x-www-form-urlencoded")
                  : client.Get(target.c_str()));
  ASSERT_EQ(platform.WonTaskIds(), std::vector<int>{first});
  for (int i = 0; i < 10; ++i) publisher.PublishOne();
  const auto tasks = platform.Tasks();
  ASSERT_EQ(tasks.size(), 6u);  // the won one and the five newest
  EXPECT_EQ(tasks.front().id, first);
  // The second task was neither won nor among the five newest of twelve, so it is gone.
  for (const auto& t : tasks) EXPECT_NE(t.id, second);
}

// With the default start, the publisher's own thread adds tasks every 5 ms. Leaving the scope must
// stop that thread, so the whole test stays under 3 s.
TEST(DemoPublisherTest, ItsThreadPublishesAndStopsPromptly) {
  FakePlatform platform;
  DemoOptions options;
  options.publishInterval = 5ms;
  options.competitorMin = 1ms;
  options.competitorMax = 5ms;
  options.initialTasks = 2;
  const auto start = std::chrono::steady_clock::now();
  {
    DemoPublisher publisher(platform, options);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (platform.Tasks().size() < 8 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_GE(platform.Tasks().size(), 8u);
  }
  // Measured from before construction, so this bounds both the publishing and the stop in the
  // destructor.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace velkor::fake
