// SPDX-License-Identifier: MIT
#include "http/RequestHeaders.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::http {
namespace {

// The exact Accept line that BuildHeaderText adds when the caller's extra headers lack one. It is
// built from kBrowserAccept, so these expectations follow that constant.
const std::string kAccept = "Accept: " + std::string(kBrowserAccept) + "\r\n";

// Only an exact match, ignoring letter case, is accepted: "POST " with a trailing space is
// Unsupported. An empty method falls back to Get.
TEST(ClassifyMethod, GetAndPostInAnyLetterCaseEmptyIsGet) {
  EXPECT_EQ(ClassifyMethod(""), MethodKind::Get);
  EXPECT_EQ(ClassifyMethod("GET"), MethodKind::Get);
  EXPECT_EQ(ClassifyMethod("gEt"), MethodKind::Get);
  EXPECT_EQ(ClassifyMethod("POST"), MethodKind::Post);
  EXPECT_EQ(ClassifyMethod("post"), MethodKind::Post);
  EXPECT_EQ(ClassifyMethod("PUT"), MethodKind::Unsupported);
  EXPECT_EQ(ClassifyMethod("POST "), MethodKind::Unsupported);
  EXPECT_EQ(ClassifyMethod("HEAD"), MethodKind::Unsupported);
}

// With no extra headers and no body, the defaults come in a fixed order: Accept, then Referer set
// to the request URL, then Accept-Language.
TEST(BuildHeaderText, GetWithoutExtrasHasTheThreeDefaultLinesInOrder) {
  const std::string url = "http://h:8080/platform/taobaoList.asp?looklei=1";
  EXPECT_EQ(BuildHeaderText("", url, false, 0), kAccept + "Referer: " + url + "\r\nAccept-Language: zh-cn\r\n");
}

// Content-Type and Content-Length are added only when the third argument is true. They come after
// the three defaults, and Content-Length carries the fourth argument, 3 here.
TEST(BuildHeaderText, PostWithBodyAddsContentLinesLast) {
  EXPECT_EQ(BuildHeaderText("", "u", true, 3), kAccept +
                                                   "Referer: u\r\nAccept-Language: zh-cn\r\n"
                                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                                   "Content-Length: 3\r\n");
}

// Presence is a case-insensitive substring test over the caller's whole text. A matched default is
// skipped, while the remaining defaults still follow the caller's lines in their usual order.
TEST(BuildHeaderText, PresenceTestsIgnoreLetterCaseAndLookAnywhere) {
  EXPECT_EQ(BuildHeaderText("REFERER: r\r\n", "u", false, 0), "REFERER: r\r\n" + kAccept + "Accept-Language: zh-cn\r\n");
  // "Accept: " inside "X-Accept: " counts as present.
  EXPECT_EQ(BuildHeaderText("X-Accept: 1\r\n", "u", false, 0), "X-Accept: 1\r\nReferer: u\r\nAccept-Language: zh-cn\r\n");
  // "Accept-Language: " does not contain "Accept: ".
  EXPECT_EQ(BuildHeaderText("accept-language: en\r\n", "u", false, 0), "accept-language: en\r\n" + kAccept + "Referer: u\r\n");
}

// "content-type" is found, so no Content-Type is added. Content-Length gets no presence test, so a
// second one with the body length 2 is appended after the caller's 9.
TEST(BuildHeaderText, ContentLengthIsAppendedEvenWhenOneIsThere) {
  EXPECT_EQ(BuildHeaderText("Content-Length: 9\r\ncontent-type: text/plain\r\n", "u", true, 2),
            "Content-Length: 9\r\ncontent-type: text/plain\r\n" + kAccept +
                "Referer: u\r\nAccept-Language: zh-cn\r\nContent-Length: 2\r\n");
}

// Both CRLF and bare LF end a line. A final line without an ending is kept, and blank lines are
// dropped rather than returned as empty strings.
TEST(SplitHeaderLines, DropsLineEndsAndEmptyLines) {
  EXPECT_EQ(SplitHeaderLines("A: 1\r\n\r\nB: 2\nC: 3"), (std::vector<std::string>{"A: 1", "B: 2", "C: 3"}));
  EXPECT_TRUE(SplitHeaderLines("").empty());
}

// Unlike BuildHeaderText's substring test, the name must begin the line, ignoring case. The
// "Accept;" case shows that no colon is required right after the name.
TEST(HasHeaderNamed, MatchesTheNameOnlyAtTheStartOfALine) {
  const std::vector<std::string> lines{"X-Accept: 1", "Accept-Language: zh-cn", "content-type: a"};
  EXPECT_FALSE(HasHeaderNamed(lines, "Accept"));
  EXPECT_TRUE(HasHeaderNamed(lines, "Content-Type"));
  EXPECT_TRUE(HasHeaderNamed({"Accept;"}, "Accept"));
}

}  // namespace
}  // namespace velkor::http
