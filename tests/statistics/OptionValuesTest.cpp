// SPDX-License-Identifier: MIT
// HOST:PORT of --metrics and SECONDS of --stats: what is read, and a message for the rest.
#include <gtest/gtest.h>

#include "statistics/OptionValues.h"

namespace velkor::statistics {
namespace {

// One address the parser must accept, with the host and port it should yield. For a bracketed IPv6
// address the expected host is given without its brackets.
struct GoodAddress {
  const char* text;
  const char* host;
  int port;
};

// Accepted inputs cover ports at both ends of the range (1 and 65535), both IPv6 loopback and
// wildcard in brackets (so "[::1]:9100" gives host "::1", port 9100), and a name with a hyphen,
// dots and an underscore.
TEST(OptionValuesTest, ReadsHostAndPort) {
  const GoodAddress cases[] = {
      {"127.0.0.1:9464", "127.0.0.1", 9464},
      {"localhost:1", "localhost", 1},
      {"0.0.0.0:65535", "0.0.0.0", 65535},
      {"[::1]:9100", "::1", 9100},
      {"[::]:80", "::", 80},
      {"metrics-host.example_lan:8080", "metrics-host.example_lan", 8080},
  };
  for (const GoodAddress& c : cases) {
    const ListenAddress address = ParseListenAddress(c.text);
    // The parser's own error follows the input, so a failure shows which case broke and why it was
    // refused.
    EXPECT_TRUE(address.ok) << c.text << ": " << address.error;
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
    // A good address must leave the error empty, not merely set ok.
    EXPECT_EQ(address.error, "") << c.text;
  }
}

// One input the parser must refuse, paired with the exact message it must give.
struct BadAddress {
  const char* text;
  const char* error;
};

TEST(OptionValuesTest, RefusesWhatIsNotHostAndPortWithAMessageThatSaysWhy) {
  const BadAddress cases[] = {
      {"", "监听地址为空，应为 主机:端口，例如 127.0.0.1:9464"},
      {"127.0.0.1", "监听地址“127.0.0.1”缺少端口，应为 主机:端口，例如 127.0.0.1:9464"},
      {":9464", "监听地址“:9464”缺少主机，应为 主机:端口；监听所有网卡请写 0.0.0.0:端口"},
      {"localhost:", "监听地址“localhost:”中的端口“”无效，应为 1 到 65535 之间的整数"},
      {"localhost:0", "监听地址“localhost:0”中的端口“0”无效，应为 1 到 65535 之间的整数"},
      {"localhost:65536", "监听地址“localhost:65536”中的端口“65536”无效，应为 1 到 65535 之间的整数"},
      {"localhost:-1", "监听地址“localhost:-1”中的端口“-1”无效，应为 1 到 65535 之间的整数"},
      {"localhost:+80", "监听地址“localhost:+80”中的端口“+80”无效，应为 1 到 65535 之间的整数"},
      {"localhost:80x", "监听地址“localhost:80x”中的端口“80x”无效，应为 1 到 65535 之间的整数"},
      {"localhost: 80", "监听地址“localhost: 80”中的端口“ 80”无效，应为 1 到 65535 之间的整数"},
      {"localhost:99999999999999999999",
       "监听地址“localhost:99999999999999999999”中的端口“99999999999999999999”无效，"
       "应为 1 到 65535 之间的整数"},
      {"::1:9464", "监听地址“::1:9464”中的 IPv6 地址须写在方括号内，例如 [::1]:9464"},
      {"[::1:9464", "监听地址“[::1:9464”的方括号没有闭合，应为 主机:端口，例如 127.0.0.1:9464"},
      {"[::1]", "监听地址“[::1]”缺少端口，应为 主机:端口，例如 127.0.0.1:9464"},
      {"[::1]9464", "监听地址“[::1]9464”缺少端口，应为 主机:端口，例如 127.0.0.1:9464"},
      {"[]:9464", "监听地址“[]:9464”中的 IPv6 地址“”无效"},
      {"[host]:9464", "监听地址“[host]:9464”中的 IPv6 地址“host”无效"},
      {"local host:9464", "监听地址“local host:9464”中的主机“local host”无效"},
      {"http://x:9464", "监听地址“http://x:9464”中的 IPv6 地址须写在方括号内，例如 [::1]:9464"},
      {"a/b:9464", "监听地址“a/b:9464”中的主机“a/b”无效"},
  };
  // Messages are compared whole, so any change of wording must be made here too.
  for (const BadAddress& c : cases) {
    const ListenAddress address = ParseListenAddress(c.text);
    EXPECT_FALSE(address.ok) << c.text;
    EXPECT_EQ(address.error, c.error) << c.text;
  }
}

// The interval is a whole number of seconds from 1 to 86400. Zero, 86401, a sign, a fraction, a
// unit suffix, a leading space and letters are all refused.
TEST(OptionValuesTest, ReadsTheReportIntervalInWholeSeconds) {
  for (const auto& [text, seconds] : {std::pair{"1", 1}, std::pair{"60", 60}, std::pair{"86400", 86400}}) {
    const ReportInterval interval = ParseReportInterval(text);
    EXPECT_TRUE(interval.ok) << text;
    EXPECT_EQ(interval.interval, std::chrono::seconds(seconds)) << text;
  }
  for (const char* text : {"", "0", "86401", "-5", "1.5", "10s", " 10", "abc"}) {
    const ReportInterval interval = ParseReportInterval(text);
    EXPECT_FALSE(interval.ok) << text;
    // The expected message is built from the input, so the empty case also checks how an empty
    // value is quoted.
    EXPECT_EQ(interval.error, std::string("统计间隔“") + text + "”无效，应为 1 到 86400 之间的整数秒") << text;
  }
}

}  // namespace
}  // namespace velkor::statistics
