// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "platform/PlatformMarkers.h"
#include "platform/RequestPath.h"
#include "text/Encoding.h"

namespace velkor::platform {
namespace {

// Converts a UTF-8 literal to GBK bytes, because the markers and paths are checked as the GBK
// bytes the platform sends.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// A page counts as throttled only when both texts appear, in either order; one text alone or an
// empty page does not count.
TEST(IsThrottled, NeedsBothTextsOfTheThrottlePage) {
  EXPECT_TRUE(IsThrottled(G("<p>系统拒绝您的大量请求</p><p>您刷新过快</p>")));
  EXPECT_TRUE(IsThrottled(G("您刷新过快，系统拒绝您的大量请求")));
  EXPECT_FALSE(IsThrottled(G("您刷新过快")));
  EXPECT_FALSE(IsThrottled(G("系统拒绝您的大量请求")));
  EXPECT_FALSE(IsThrottled(""));
  // The same characters in UTF-8 are not the GBK markers.
  EXPECT_FALSE(IsThrottled("系统拒绝您的大量请求 您刷新过快"));
}

TEST(IsRequestablePath, RefusesControlCharactersAndWhiteSpace) {
  EXPECT_TRUE(IsRequestablePath("k_jieshou.asp?id=1"));
  EXPECT_TRUE(IsRequestablePath(""));
  // The high bytes of a GBK name are accepted; only control characters and white space are
  // refused.
  EXPECT_TRUE(IsRequestablePath(G("x.asp?name=张三")));
  for (const char* bad : {"a b", "a\tb", "a\r\nHost: evil", "a\x7F", "x\x01"})
    EXPECT_FALSE(IsRequestablePath(bad)) << bad;
  // The explicit length of 3 keeps the embedded NUL, which a plain C string would end at.
  EXPECT_FALSE(IsRequestablePath(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace velkor::platform
