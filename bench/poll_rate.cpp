// SPDX-License-Identifier: MIT
// Polls per second of one list page from the fake platform on loopback, one request at a
// time, as the scan loop polls: RequestEngine::Send side by side with
//   (a) a fresh libcurl handle per call, no reuse: a new connection for every poll, as
//       the original program's per-call handles did;
//   (b) the floor: plain libcurl reusing one easy handle, options set once;
//   (c) for reference, a fresh handle per call joined to a share that holds the
//       connection cache (CURL_LOCK_DATA_CONNECT); the engine does not do this, because
//       libcurl does not support it between concurrent threads.
// Every variant sends the engine's header lines. The variants take turns in slices of a
// few requests, so that whatever else runs on the machine slows them alike; each stops
// at its request count or its time budget. Reported: polls per second (wall clock) as a
// ratio to (b), the calling thread's CPU time per poll, and the connections the server
// saw. The page carries --tasks tasks of zone 1 (20 by default, about 20 KB). Not a test:
// bounded, prints, exits 0.
//
//   poll_rate [--requests N] [--seconds S] [--slice K] [--tasks T] [--no-pin]
//             (defaults 2000, 3, 20, 20)
//
// The fake platform serves each connection on a thread of its own, so each variant has
// its own server thread, and where the scheduler puts that thread weighs on the
// variant's wall clock: on a busy machine two identical variants were seen 2.6 times
// apart. So the whole run (client and server threads) is pinned to one CPU by default;
// --no-pin lets the scheduler place the threads.

#include <curl/curl.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "http/RequestEngine.h"
#include "http/RequestHeaders.h"
#include "tools/fake-platform/FakePlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTarget = "/platform/taobaoList.asp?looklei=1";

struct Settings {
  int requests = 2000;
  double seconds = 3.0;
  int slice = 20;
  int tasks = 20;
  bool pin = true;
};

struct Variant {
  Variant(const char* variantName, std::function<bool()> pollOnce) : name(variantName), poll(std::move(pollOnce)) {}
  const char* name;
  std::function<bool()> poll;
  int requests = 0;
  int failures = 0;
  double seconds = 0;     // wall clock
  double cpuSeconds = 0;  // the calling thread's CPU time
  std::set<int> connections;
  [[nodiscard]] double rate() const { return seconds > 0 ? requests / seconds : 0; }
  [[nodiscard]] bool finished(const Settings& settings) const {
    return requests >= settings.requests || seconds >= settings.seconds;
  }
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

size_t Discard(char*, size_t size, size_t count, void* userdata) {
  *static_cast<std::size_t*>(userdata) += size * count;
  return size * count;
}

// The engine's header lines for a GET of `url`, as a libcurl list (owned by the caller).
curl_slist* EngineHeaders(const std::string& url) {
  curl_slist* list = nullptr;
  for (const std::string& line : velkor::http::SplitHeaderLines(velkor::http::BuildHeaderText("", url, false, 0))) {
    list = curl_slist_append(list, line.c_str());
  }
  return curl_slist_append(list, "Expect:");
}

void SetCommonOptions(CURL* h, const std::string& url, curl_slist* headers, std::size_t* bytes) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_USERAGENT, std::string(velkor::http::kUserAgent).c_str());
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 90000L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, bytes);
}

// One slice of a variant: up to settings.slice polls, timed and added to its totals.
void RunSlice(const Settings& settings, velkor::fake::FakePlatform& platform, Variant& variant) {
  platform.ClearRequests();
  const int count = std::min(settings.slice, settings.requests - variant.requests);
  const double cpuStart = ThreadCpuSeconds();
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (!variant.poll()) ++variant.failures;
  }
  variant.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  variant.cpuSeconds += ThreadCpuSeconds() - cpuStart;
  variant.requests += count;
  for (const auto& request : platform.Requests()) variant.connections.insert(request.connectionId);
}

Settings ParseArguments(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-pin") == 0) settings.pin = false;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--requests") == 0) settings.requests = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) settings.seconds = std::clamp(std::atof(argv[i + 1]), 0.1, 30.0);
    if (std::strcmp(argv[i], "--tasks") == 0) settings.tasks = std::clamp(std::atoi(argv[i + 1]), 0, 500);
    if (std::strcmp(argv[i], "--slice") == 0) settings.slice = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
  }
  return settings;
}

std::array<std::mutex, CURL_LOCK_DATA_LAST> g_shareLocks;
void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void*) { g_shareLocks[data].lock(); }
void ShareUnlock(CURL*, curl_lock_data data, void*) { g_shareLocks[data].unlock(); }

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = ParseArguments(argc, argv);
  // Before any thread starts, so that the fake platform's threads inherit the mask.
  int pinnedCpu = -1;
  if (settings.pin) {
    const int cpu = sched_getcpu();
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(cpu, &mask);
    if (cpu >= 0 && sched_setaffinity(0, sizeof mask, &mask) == 0) pinnedCpu = cpu;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  velkor::fake::FakePlatform platform;
  if (!platform.listening()) {
    std::fprintf(stderr, "poll_rate: the fake platform could not listen\n");
    return 1;
  }
  for (int i = 0; i < settings.tasks; ++i) {
    velkor::fake::TaskSpec task;
    task.area = 1;
    task.deposit = "20.00";  // zone 1: up to 30
    task.publisher = "vk_seller" + std::to_string(i);
    platform.AddTask(task);
  }
  const std::string url = platform.baseUrl() + kTarget;
  curl_slist* headers = EngineHeaders(url);
  std::size_t bytes = 0;

  velkor::http::RequestEngine engine;
  auto engineCall = [&] { return !engine.Send(url).body.empty(); };

  auto freshCall = [&] {
    CURL* h = curl_easy_init();
    SetCommonOptions(h, url, headers, &bytes);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_easy_cleanup(h);
    return ok;
  };

  CURL* reused = curl_easy_init();
  SetCommonOptions(reused, url, headers, &bytes);
  auto reusedCall = [&] { return curl_easy_perform(reused) == CURLE_OK; };

  CURLSH* share = curl_share_init();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &ShareLock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &ShareUnlock);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  auto sharedCall = [&] {
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_SHARE, share);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    SetCommonOptions(h, url, headers, &bytes);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_easy_cleanup(h);
    return ok;
  };

  std::vector<Variant> variants{
      {"Send (engine)", engineCall},
      {"(a) new connection per call", freshCall},
      {"(b) one reused easy handle (floor)", reusedCall},
      {"(c) handle per call, shared CONNECT", sharedCall},
  };
  const std::size_t pageBytes = engine.Send(url).body.size();
  for (Variant& variant : variants) variant.poll();  // warm up: connect, resolve
  for (bool more = true; more;) {
    more = false;
    for (Variant& variant : variants) {
      if (variant.finished(settings)) continue;
      RunSlice(settings, platform, variant);
      more = true;
    }
  }

  const double floor = variants[2].rate();
  std::printf("poll_rate: GET %s (%zu bytes, %d tasks) from the fake platform on 127.0.0.1, one at a time\n",
              kTarget, pageBytes, settings.tasks);
  std::printf("each variant up to %d requests or %.1f s, taking turns in slices of %d; ", settings.requests,
              settings.seconds, settings.slice);
  if (pinnedCpu >= 0) {
    std::printf("all threads pinned to CPU %d\n\n", pinnedCpu);
  } else {
    std::printf("threads not pinned\n\n");
  }
  std::printf("%-38s %9s %7s %10s %8s %12s %12s\n", "variant", "requests", "failed", "polls/s", "vs (b)",
              "CPU us/poll", "connections");
  for (const Variant& v : variants) {
    std::printf("%-38s %9d %7d %10.0f %7.2fx %12.1f %12zu\n", v.name, v.requests, v.failures, v.rate(),
                floor > 0 ? v.rate() / floor : 0.0, v.requests > 0 ? v.cpuSeconds / v.requests * 1e6 : 0.0,
                v.connections.size());
  }
  const double ratio = floor > 0 ? variants[0].rate() / floor : 0.0;
  std::printf("\nSend reaches %.0f%% of the floor (goal: at least %.0f%%, i.e. 1/1.3): %s\n", ratio * 100,
              100.0 / 1.3, ratio >= 1.0 / 1.3 ? "met" : "NOT met");

  curl_easy_cleanup(reused);
  curl_share_cleanup(share);
  curl_slist_free_all(headers);
  return 0;
}
