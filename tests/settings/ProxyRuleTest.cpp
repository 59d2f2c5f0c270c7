// SPDX-License-Identifier: MIT
// Which proxy a request takes: no_proxy first, then the setting 代理, then the environment
// as curl reads it; and the setting as the file keeps it, its password in the secret store.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "settings/IniFile.h"
#include "settings/ProxyRule.h"
#include "settings/ProxySettings.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace velkor::settings {
namespace {

EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

struct RouteCase {
  const char* what;
  std::string url;
  ProxySetting setting;
  std::map<std::string, std::string> environment;
  std::string proxy;  // expected; "" straight to the host
  std::string shown;
};

TEST(ProxyRuleTest, ChoosesAsCurlDoesWithTheSettingFirst) {
  const RouteCase cases[] = {
      {"nothing set", "http://platform.example/x", {}, {}, "", ""},
      {"http_proxy for http", "http://platform.example/x", {}, {{"http_proxy", "http://p:3128"}}, "http://p:3128",
       "p:3128"},
      {"HTTP_PROXY is never read", "http://platform.example/x", {}, {{"HTTP_PROXY", "http://p:3128"}}, "", ""},
      {"https_proxy for https", "https://platform.example/x", {}, {{"https_proxy", "http://s:1"}, {"http_proxy", "http://h:2"}},
       "http://s:1", "s:1"},
      {"HTTPS_PROXY for https", "https://platform.example/x", {}, {{"HTTPS_PROXY", "http://S:1"}}, "http://S:1", "s:1"},
      {"http_proxy is not for https", "https://platform.example/x", {}, {{"http_proxy", "http://h:2"}}, "", ""},
      {"all_proxy after the scheme's", "https://platform.example/x", {}, {{"all_proxy", "socks5h://a:1080"}},
       "socks5h://a:1080", "a:1080"},
      {"ALL_PROXY last", "http://platform.example/x", {}, {{"ALL_PROXY", "a:8080"}}, "a:8080", "a:8080"},
      {"the scheme's before all_proxy", "http://platform.example/x", {},
       {{"all_proxy", "http://a:1"}, {"http_proxy", "http://h:2"}}, "http://h:2", "h:2"},
      {"set but empty: no proxy", "http://platform.example/x", {},
       {{"http_proxy", ""}, {"all_proxy", "http://a:1"}}, "", ""},
      {"credentials stay in the URL, never in the shown name", "http://platform.example/x", {},
       {{"http_proxy", "http://u:secret@p:3128/"}}, "http://u:secret@p:3128/", "p:3128"},
      {"the setting wins", "http://platform.example/x", {"http://set:3128", ""},
       {{"http_proxy", "http://h:2"}}, "http://set:3128", "set:3128"},
      {"the setting for https too", "https://platform.example/x", {"socks5h://set:1080", ""},
       {{"https_proxy", "http://s:1"}}, "socks5h://set:1080", "set:1080"},
      {"no_proxy names the host", "http://platform.example/x", {"http://set:3128", ""},
       {{"no_proxy", "other.example,platform.example"}, {"http_proxy", "http://h:2"}}, "", ""},
      {"NO_PROXY when no_proxy is unset", "http://platform.example/x", {},
       {{"NO_PROXY", "platform.example"}, {"http_proxy", "http://h:2"}}, "", ""},
      {"no_proxy before NO_PROXY", "http://platform.example/x", {},
       {{"no_proxy", "other.example"}, {"NO_PROXY", "platform.example"}, {"http_proxy", "http://h:2"}}, "http://h:2",
       "h:2"},
      {"no_proxy * names every host", "http://platform.example:8080/x", {"http://set:3128", ""},
       {{"no_proxy", " * "}}, "", ""},
      {"no_proxy for the loopback address", "http://127.0.0.1:18080/x", {},
       {{"no_proxy", "localhost,127.0.0.1"}, {"http_proxy", "http://h:2"}}, "", ""},
  };
  for (const RouteCase& c : cases) {
    const ProxyRoute route = ChooseProxy(c.url, c.setting, Environment(c.environment));
    EXPECT_EQ(route.proxy, c.proxy) << c.what;
    EXPECT_EQ(route.shown, c.shown) << c.what;
  }
}

TEST(ProxyRuleTest, TheSettingsUserGoesApartWithItsPassword) {
  const ProxyRoute route = ChooseProxy("http://platform.example/", {"http://alice@Proxy.example:3128/", "pa:ss@"}, {});
  EXPECT_EQ(route.proxy, "http://Proxy.example:3128");
  EXPECT_EQ(route.user, "alice");
  EXPECT_EQ(route.password, "pa:ss@");
  EXPECT_EQ(route.shown, "proxy.example:3128");
  // Without a user no password goes out, whatever is kept.
  const ProxyRoute anonymous = ChooseProxy("http://platform.example/", {"http://proxy.example:3128", "left"}, {});
  EXPECT_EQ(anonymous.user, "");
  EXPECT_EQ(anonymous.password, "");
}

TEST(ProxyRuleTest, NoProxyNamesHostsDomainsAndNetworks) {
  struct Case {
    const char* list;
    const char* host;
    bool names;
  };
  const Case cases[] = {
      {"example.com", "example.com", true},
      {"example.com", "www.example.com", true},
      {".example.com", "www.example.com", true},
      {".example.com", "example.com", true},
      {"example.com", "badexample.com", false},
      {"www.example.com", "example.com", false},
      {"EXAMPLE.com", "Www.Example.COM.", true},
      {"a.test b.test\tc.test", "b.test", true},
      {"a.test, ,c.test", "c.test", true},
      {"", "example.com", false},
      {"*", "anything", true},
      {"*.example.com", "www.example.com", false},  // no wildcards but the whole "*"
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"127.0.0.0/8", "127.200.0.3", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.0/24", "192.168.1.77", true},
      {"192.168.1.0/24", "192.168.2.77", false},
      {"0.0.0.0/0", "8.8.8.8", true},
      {"127.0.0.1", "localhost", false},
      {"::1", "[::1]", true},
      {"::1", "::2", false},
      {"fe80::/10", "fe80::1:2", true},
      {"fe80::/10", "fec0::1", false},
      {"2001:db8::/32", "2001:0DB8:0:0:0:0:0:1", true},
      {"127.0.0.1/33", "127.0.0.1", false},
      {"127.0.0.1", "::ffff:127.0.0.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NoProxyNames(c.list, c.host), c.names) << c.list << " / " << c.host;
}

TEST(ProxySettingsTest, ChecksTheUrlAsTheFileWillKeepIt) {
  struct Case {
    const char* url;
    const char* complaint;  // nullptr: accepted
  };
  const Case cases[] = {
      {"", nullptr},
      {"http://127.0.0.1:3128", nullptr},
      {"HTTP://proxy.example:3128/", nullptr},
      {"socks5h://proxy.example:1080", nullptr},
      {"socks5://[::1]:1080", nullptr},
      {"http://alice@proxy.example:3128", nullptr},
      {"proxy.example:3128", "http://"},
      {"https://proxy.example:3128", "http://"},
      {"ftp://proxy.example:21", "http://"},
      {"http://proxy.example", "端口"},
      {"http://proxy.example:", "端口"},
      {"http://proxy.example:0", "端口"},
      {"http://proxy.example:65536", "端口"},
      {"http://proxy.example:31a", "端口"},
      {"http://alice:secret@proxy.example:3128", "密码"},
      {"http://@proxy.example:3128", "用户名"},
      {"http://:3128", "主机"},
      {"http://proxy.example:3128/path", "路径"},
      {"http://代理.example:3128", "中文"},
      {"http://proxy example:3128", "空格"},
      {"http://[zz]:3128", "IPv6"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> complaint = CheckProxyUrl(c.url);
    if (c.complaint == nullptr) {
      EXPECT_FALSE(complaint) << c.url << ": " << complaint.value_or("");
    } else {
      ASSERT_TRUE(complaint) << c.url;
      EXPECT_NE(complaint->find(c.complaint), std::string::npos) << c.url << ": " << *complaint;
      EXPECT_NE(complaint->find("代理"), std::string::npos) << *complaint;
    }
  }
}

class ProxySettingsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return m_dir.path() / "Configuration.dll"; }
  std::string Read(const char* key) const {
    return text::GbkToUtf8(IniFile::Load(File()).Read(text::Utf8ToGbk("高级"), text::Utf8ToGbk(key)));
  }

  velkor::testing::TempDir m_dir;
};

TEST_F(ProxySettingsFileTest, ThePasswordGoesToTheStoreWhenOneTakesIt) {
  MemoryPasswordStore store(true);
  ASSERT_TRUE(SaveProxySetting(File(), {"http://alice@proxy.example:3128", "geheim"}, store));
  EXPECT_EQ(Read("代理"), "http://alice@proxy.example:3128");
  EXPECT_EQ(Read("代理密码"), "");
  EXPECT_EQ(LoadProxySetting(File(), &store), (ProxySetting{"http://alice@proxy.example:3128", "geheim"}));
  EXPECT_EQ(LoadProxySetting(File(), nullptr).password, "");  // the file alone does not have it
}

TEST_F(ProxySettingsFileTest, WithoutAStoreThePasswordStaysInTheFile) {
  MemoryPasswordStore store(false);
  const ProxySaveResult saved = SaveProxySetting(File(), {"socks5h://bob@proxy.example:1080", "密码1"}, store);
  ASSERT_TRUE(saved) << saved.error;
  EXPECT_TRUE(saved.passwordInFile);
  EXPECT_EQ(Read("代理密码"), "密码1");
  EXPECT_EQ(LoadProxySetting(File(), &store).password, "密码1");
#ifndef _WIN32
  // On Windows the owner-only access is the file's ACL, which permissions() does not show.
  EXPECT_EQ(std::filesystem::status(File()).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);
#endif
}

TEST_F(ProxySettingsFileTest, ARefusedUrlWritesNothingAndNoUserKeepsNoPassword) {
  MemoryPasswordStore store(true);
  const ProxySaveResult refused = SaveProxySetting(File(), {"http://proxy.example", "x"}, store);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_TRUE(store.entries().empty());
  ASSERT_TRUE(SaveProxySetting(File(), {"http://proxy.example:3128", "forgotten"}, store));
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(Read("代理密码"), "");
  // An empty URL clears the setting.
  ASSERT_TRUE(SaveProxySetting(File(), {"", ""}, store));
  EXPECT_EQ(LoadProxySetting(File(), &store), ProxySetting{});
}

}  // namespace
}  // namespace velkor::settings
