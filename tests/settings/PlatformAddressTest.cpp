// SPDX-License-Identifier: MIT
#include "settings/PlatformAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::settings {
namespace {

struct AddressCase {
  const char* given;
  const char* address;  // nullptr: refused
  const char* why;      // the refusal after "平台地址“…”无效："
};

TEST(CheckPlatformAddress, NormalisesWhatItAcceptsAndSaysWhyItRefuses) {
  const AddressCase cases[] = {
      {"http://127.0.0.1:18080", "http://127.0.0.1:18080", nullptr},
      {"http://127.0.0.1:18080/", "http://127.0.0.1:18080", nullptr},  // "//platform/..." before
      {"https://www.velkor.example", "https://www.velkor.example", nullptr},
      {"HTTPS://WWW.Velkor.Example/", "https://www.velkor.example", nullptr},
      {"http://platform-1.lan:080", "http://platform-1.lan:80", nullptr},
      {"http://my_host", "http://my_host", nullptr},
      {"http://localhost:65535", "http://localhost:65535", nullptr},
      {"ftp://www.velkor.example", nullptr, "必须以 http:// 或 https:// 开头"},
      {"www.velkor.example", nullptr, "必须以 http:// 或 https:// 开头"},
      {" http://www.velkor.example", nullptr, "必须以 http:// 或 https:// 开头"},
      {"http://", nullptr, "缺少主机名"},
      {"http:///", nullptr, "缺少主机名"},
      {"http://:8080", nullptr, "缺少主机名"},
      {"http://www.velkor.example/platform", nullptr, "只能有协议、主机名和端口，不能带路径、参数或“#”"},
      {"http://www.velkor.example//", nullptr, "只能有协议、主机名和端口，不能带路径、参数或“#”"},
      {"http://www.velkor.example?x=1", nullptr, "只能有协议、主机名和端口，不能带路径、参数或“#”"},
      {"http://www.velkor.example#top", nullptr, "只能有协议、主机名和端口，不能带路径、参数或“#”"},
      {"http://user:pw@www.velkor.example", nullptr, "不能带用户名或密码"},
      {"http://[::1]:8080", nullptr, "不支持 IPv6 地址，请用主机名或 IPv4 地址"},
      {"http://host:", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://host:0", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://host:65536", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://host:80x", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://host:-80", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://host:+80", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://host:1:2", nullptr, "端口必须是 1 到 65535 之间的数字"},
      {"http://bad host", nullptr, "主机名“bad host”不是有效的主机名或 IPv4 地址"},
      {"http://例子.com", nullptr, "主机名“例子.com”不是有效的主机名或 IPv4 地址"},
      {"http://a..b", nullptr, "主机名“a..b”不是有效的主机名或 IPv4 地址"},
      {"http://-a.b", nullptr, "主机名“-a.b”不是有效的主机名或 IPv4 地址"},
      {"http://300.1.1.1", nullptr, "主机名“300.1.1.1”不是有效的主机名或 IPv4 地址"},
      {"http://1.2.3", nullptr, "主机名“1.2.3”不是有效的主机名或 IPv4 地址"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.given);
    const PlatformAddressCheck check = CheckPlatformAddress(c.given);
    if (c.address != nullptr) {
      EXPECT_TRUE(check.ok);
      EXPECT_EQ(check.address, c.address);
      EXPECT_EQ(check.error, "");
    } else {
      EXPECT_FALSE(check.ok);
      EXPECT_EQ(check.address, "");
      EXPECT_EQ(check.error, std::string("平台地址“") + c.given + "”无效：" + c.why);
    }
  }
  EXPECT_EQ(CheckPlatformAddress("").error, "平台地址是空的：应当形如 http://主机名 或 https://主机名:端口");
}

}  // namespace
}  // namespace velkor::settings
