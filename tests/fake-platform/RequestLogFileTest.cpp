// SPDX-License-Identifier: MIT
// The request log of the standalone platform (--record-file): its line format, that a
// request's line is in the file before its answer reaches the client, and the late list
// pages (and throttle pages to list requests) that let a test catch the client in the
// middle of a request and a benchmark play a distant platform.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "RawClient.h"
#include "support/TempDir.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/fake-platform/RequestLogFile.h"

namespace velkor::fake {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::RawClient;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RequestLogFileTest, LineHoldsArrivalConnectionMethodAndTargetWithControlBytesEscaped) {
  const auto start = Clock::now();
  RecordedRequest request;
  request.method = "post";
  // A space, a TAB, DEL and CR in the target; GBK bytes (张) and a percent escape stay raw.
  request.target = std::string("/platform/a b\t\x7F\r?n=\xD5\xC5&m=%D5");
  request.connectionId = 7;
  request.arrival = start + 1234567us;
  EXPECT_EQ(RequestLogLine(request, start), "1234567 7 post /platform/a%20b%09%7F%0D?n=\xD5\xC5&m=%D5\n");

  request.method = "GET";
  request.target = "/";
  request.connectionId = 1;
  request.arrival = start;
  EXPECT_EQ(RequestLogLine(request, start), "0 1 GET /\n");
}

TEST(RequestLogFileTest, UnwritablePathIsReported) {
  const velkor::testing::TempDir dir;
  const RequestLogFile file((dir.path() / "no-such-dir" / "requests.log").string(), Clock::now());
  EXPECT_FALSE(file.ok());
}

TEST(RequestLogFileTest, EachRequestIsInTheFileBeforeItsAnswerArrives) {
  const velkor::testing::TempDir dir;
  const auto path = dir.path() / "requests.log";
  const auto start = Clock::now();
  RequestLogFile log(path.string(), start);
  ASSERT_TRUE(log.ok());
  FakePlatform::Options options;
  options.onRequest = [&log](const RecordedRequest& request) { log.Write(request); };
  FakePlatform platform(options);
  ASSERT_TRUE(platform.listening());

  RawClient first(platform.port());
  ASSERT_TRUE(first.connected());
  const auto clock = first.Exchange("GET /platform/taobaoshua.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(clock.complete);
  std::vector<std::string> lines = Lines(ReadAll(path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" 1 GET /platform/taobaoshua.asp"), std::string::npos) << lines[0];

  RawClient second(platform.port());
  ASSERT_TRUE(second.connected());
  const auto unknown = second.Exchange("GET /mark/close HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(unknown.complete);
  EXPECT_EQ(unknown.status, 404);
  const auto again = first.Exchange("GET /platform/taobaoList.asp?looklei=0 HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(again.complete);

  lines = Lines(ReadAll(path));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find(" 2 GET /mark/close"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" 1 GET /platform/taobaoList.asp?looklei=0"), std::string::npos) << lines[2];
  // Arrivals count from the log's start and follow the order of the exchanges.
  const long long a = std::stoll(lines[0]);
  const long long b = std::stoll(lines[1]);
  const long long c = std::stoll(lines[2]);
  EXPECT_GE(a, 0);
  EXPECT_LE(a, b);
  EXPECT_LE(b, c);
  EXPECT_LE(c, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

TEST(RequestLogFileTest, ListDelayHoldsListPagesOnly) {
  FakePlatform::Options options;
  options.listDelay = 400ms;
  FakePlatform platform(options);
  ASSERT_TRUE(platform.listening());
  RawClient client(platform.port());
  ASSERT_TRUE(client.connected());

  auto before = Clock::now();
  const auto clock = client.Exchange("GET /platform/taobaoshua.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(clock.complete);
  EXPECT_LT(Clock::now() - before, 400ms);

  before = Clock::now();
  const auto list = client.Exchange("GET /platform/taobaoList.asp?looklei=0 HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(list.complete);
  EXPECT_EQ(list.status, 200);
  EXPECT_GE(Clock::now() - before, 400ms);
}

// The delay stands for the way to a distant platform and back, which a throttle page
// answering a list request takes too; other requests throttled in the penalty do not wait.
TEST(RequestLogFileTest, ListDelayHoldsTheThrottlePageOfAListRequestToo) {
  FakePlatform::Options options;
  options.listDelay = 300ms;
  options.throttle = {1, 60s, 60s};
  FakePlatform platform(options);
  ASSERT_TRUE(platform.listening());
  RawClient client(platform.port());
  ASSERT_TRUE(client.connected());
  const std::string list = "GET /platform/taobaoList.asp?looklei=1 HTTP/1.1\r\nHost: x\r\n\r\n";

  ASSERT_TRUE(client.Exchange(list).complete);
  auto before = Clock::now();
  const auto throttled = client.Exchange(list);
  ASSERT_TRUE(throttled.complete);
  EXPECT_EQ(platform.ThrottledAnswers(), 1u);
  EXPECT_GE(Clock::now() - before, 300ms);

  before = Clock::now();
  const auto clock = client.Exchange("GET /platform/taobaoshua.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(clock.complete);
  EXPECT_EQ(platform.ThrottledAnswers(), 2u);
  EXPECT_LT(Clock::now() - before, 300ms);
}

}  // namespace
}  // namespace velkor::fake
