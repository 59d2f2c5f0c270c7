// SPDX-License-Identifier: MIT
#include "settings/OneLineText.h"

#include <gtest/gtest.h>

#include <string>

#include "grabbing/Blacklist.h"
#include "text/Encoding.h"

namespace velkor::settings {
namespace {

struct LinesCase {
  const char* pasted;
  const char* oneLine;
  const char* blacklist;
};

TEST(OneLineText, LineBreaksBecomeOneSeparatorAndThoseAtTheEndsGo) {
  const LinesCase cases[] = {
      {"", "", ""},
      {"张三", "张三", "张三"},
      {"张三\r\n", "张三", "张三"},  // a copied line brings its line end
      {"\n张三", "张三", "张三"},
      {"张三\r\n李四", "张三 李四", "张三,李四"},
      {"张三\n李四\r王五", "张三 李四 王五", "张三,李四,王五"},
      {"张三\r\n\r\n\r\n李四\n", "张三 李四", "张三,李四"},  // blank lines between
      {"a\u2028b\u2029c\u0085d", "a b c d", "a,b,c,d"},
      {"[x]\r\nk=v", "[x] k=v", "[x],k=v"},
      {" a \n b ", " a   b ", " a , b "},  // blanks are the check's business, not this one's
      {"\r\n\n", "", ""},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.pasted)));
    EXPECT_EQ(OneLineText(c.pasted), c.oneLine);
    EXPECT_EQ(OneLineBlacklist(c.pasted), c.blacklist);
  }
}

// A column of names pasted into the blacklist box is the same list as typed with commas.
TEST(OneLineText, APastedColumnOfNamesIsTheBlacklistOfThoseNames) {
  const std::string pasted = "张三\r\n李四\r\n\r\n王五，赵六\r\n";
  EXPECT_EQ(grabbing::BlacklistNames(text::Utf8ToGbk(OneLineBlacklist(pasted))),
            (std::vector<std::string>{text::Utf8ToGbk("张三"), text::Utf8ToGbk("李四"), text::Utf8ToGbk("王五"),
                                      text::Utf8ToGbk("赵六")}));
}

}  // namespace
}  // namespace velkor::settings
