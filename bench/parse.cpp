// SPDX-License-Identifier: MIT
// Measures the list-page walk (HandleListPage over a 1 MB page of 2,000 tasks) against
// a memchr/memmem pass over the same page, in the same run, and over pages of 20,000
// deposit markers and nothing else, which a walk that rescans the page takes seconds
// for (goal: each page under 5 ms). Not a test.
//
//   bench_parse [page|markers]     only the 1 MB page, or only the marker pages
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchEvents.h"
#include "grabbing/ListPageParser.h"
#include "grabbing/PublisherHistory.h"
#include "engine/TaskGrabber.h"
#include "http/RequestEngine.h"
#include "engine/WorkContext.h"
#include "text/Encoding.h"
#include "tools/fake-platform/ListPageTemplate.h"

namespace {

using namespace velkor;
using Clock = std::chrono::steady_clock;

std::string BuildPage(int tasks) {
  std::vector<fake::TaskSpec> listings;
  for (int i = 0; i < tasks; ++i) {
    fake::TaskSpec t;
    t.orderNumber = "VK" + std::to_string(10000000 + i);
    t.publisher = i % 3 == 0 ? "卖家_" + std::to_string(i) : "seller_" + std::to_string(i);
    t.deposit = std::to_string(1 + i % 300) + ".00";
    t.praiseCell = i % 2 == 0 ? "马上带字好评" : "马上<b>不</b>带字好评";
    t.acceptPath = "k_jieshou.asp?id=" + std::to_string(i);
    t.linkId = std::to_string(i);
    t.publishTimeAsListItem = i % 4 == 0;
    // A short remark in every other praise cell brings the page to about 1 MB.
    if (i % 2 == 1) t.praiseCell += "<span>收货后好评，勿提前确认收货。</span>";
    listings.push_back(std::move(t));
  }
  return fake::RenderListPage(listings);
}

// 20,000 deposit markers, each followed by 26 bytes of filler and by no other marker.
std::string BuildMarkerPage(const std::string& filler) {
  const std::string marker = text::Utf8ToGbk("担保金给买方");
  std::string page;
  for (int i = 0; i < 20000; ++i) page += marker + filler;
  return page;
}

// Median and best of the rounds: the machine is shared, so the best is the figure that
// other processes disturb least.
struct Timing {
  double median;
  double best;
  int rounds;
};

// At most `rounds` rounds, fewer once a few seconds have gone: a slow walk is measured,
// not waited for thirty times.
template <typename F>
Timing Measure(int rounds, F&& f) {
  std::vector<double> times;
  double total = 0;
  for (int r = 0; r < rounds && total < 3.0; ++r) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    total += times.back();
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front(), static_cast<int>(times.size())};
}

// The 1 MB page of 2,000 tasks, against memmem and memchr passes over it.
void MeasureRealPage(engine::TaskGrabber& grabber, int rounds) {
  const std::string page = BuildPage(2000);
  const double megabytes = static_cast<double>(page.size()) / (1024.0 * 1024.0);
  // The same walk's task count, to prove it saw every task.
  int cut = 0;
  grabbing::WalkCursors cursors;
  while (grabbing::CutNextTask(page, cursors)) ++cut;

  const Timing walk = Measure(rounds, [&] { grabber.HandleListPage(page); });

  const std::string marker = text::Utf8ToGbk("担保金给买方");
  volatile std::size_t sink = 0;
  const Timing memmemPass = Measure(rounds, [&] {
    std::size_t n = 0;
    const char* p = page.data();
    const char* end = page.data() + page.size();
    while (const void* hit = memmem(p, static_cast<std::size_t>(end - p), marker.data(), marker.size())) {
      ++n;
      p = static_cast<const char*>(hit) + marker.size();
    }
    sink = n;
  });
  const Timing memchrPass = Measure(rounds, [&] {
    std::size_t n = 0;
    const char* p = page.data();
    const char* end = page.data() + page.size();
    while (const void* hit = memchr(p, '<', static_cast<std::size_t>(end - p))) {
      ++n;
      p = static_cast<const char*>(hit) + 1;
    }
    sink = n;
  });
  (void)sink;

  std::printf("page: %.2f MB, %d tasks cut; median / best of %d rounds\n", megabytes, cut, rounds);
  auto row = [&](const char* name, const Timing& t) {
    std::printf("%-20s: %7.3f / %7.3f ms  %7.0f / %7.0f MB/s\n", name, t.median * 1e3, t.best * 1e3,
                megabytes / t.median, megabytes / t.best);
  };
  row("HandleListPage walk", walk);
  row("memmem deposit pass", memmemPass);
  row("memchr '<' pass", memchrPass);
  std::printf("walk / memmem pass = %.2f / %.2f, walk / memchr pass = %.2f / %.2f (goal <= 3)\n",
              walk.median / memmemPass.median, walk.best / memmemPass.best, walk.median / memchrPass.median,
              walk.best / memchrPass.best);
}

// Pages of 20,000 deposit markers with nothing else between them, and one where every
// task's status runs over the rest of the page.
void MeasureMarkerPages(engine::TaskGrabber& grabber, int rounds) {
  std::printf("20,000 deposit markers alone; median / best (goal < 5 ms)\n");
  const std::pair<const char*, std::string> markerPages[] = {
      {"ASCII filler", BuildMarkerPage(std::string(26, 'x'))},
      {"double-byte filler", BuildMarkerPage(text::Utf8ToGbk("一二三四五六七八九十百千万"))}};
  for (const auto& [name, markerPage] : markerPages) {
    const Timing t = Measure(rounds, [&] { grabber.HandleListPage(markerPage); });
    std::printf("%-20s: %9.3f / %9.3f ms  (%zu KB, %d rounds)\n", name, t.median * 1e3, t.best * 1e3,
                markerPage.size() / 1024, t.rounds);
  }

  // The same markers after a "<p>" and before the page's only "<": every task's status is
  // the rest of the page, and the handler asks each whether it waits.
  const std::string longStatus = "abcdefghi<p>" + markerPages[0].second + text::Utf8ToGbk("等待任务接手人") + "<";
  const Timing t = Measure(rounds, [&] { grabber.HandleListPage(longStatus); });
  std::printf("%-20s: %9.3f / %9.3f ms  (%zu KB, %d rounds)\n", "status over the page", t.median * 1e3, t.best * 1e3,
              longStatus.size() / 1024, t.rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view only = argc > 1 ? argv[1] : "";

  // Every praise mode off: the walk cuts every task and judges none.
  bench::BenchEvents events;
  const engine::LiveSettings settings;
  http::RequestEngine requests;
  engine::WorkContext context(events, settings, requests, "http://127.0.0.1:1", {});
  context.stop.Clear();
  grabbing::PublisherHistory history("/nonexistent-velkor-bench");
  engine::HistoryKeeper keeper(history, events);
  engine::TaskGrabber grabber(context, keeper, grabbing::TodayFromLocalClock,
                              grabbing::PacingMemory("/nonexistent-velkor-bench", "http://127.0.0.1:1"));

  const int rounds = 31;
  if (only != "markers") MeasureRealPage(grabber, rounds);
  if (only.empty()) std::printf("\n");
  if (only != "page") MeasureMarkerPages(grabber, rounds);
  return 0;
}
