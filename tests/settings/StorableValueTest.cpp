// SPDX-License-Identifier: MIT
#include "settings/StorableValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"
#include "GbkLiterals.h"
#include "support/TempDir.h"

namespace velkor::settings {
namespace {

using testing::G;

// Maps each TextField to the Settings member that stores it, so a table row written against a
// field can be replayed on a stored record. A value outside the listed enumerators falls through
// the switch to nullptr.
std::string Settings::*MemberOf(TextField field) {
  switch (field) {
    case TextField::UserName: return &Settings::userName;
    case TextField::Password: return &Settings::password;
    case TextField::TakerAccount: return &Settings::takerAccount;
    case TextField::DepositMin: return &Settings::depositMin;
    case TextField::DepositMax: return &Settings::depositMax;
    case TextField::TargetCount: return &Settings::targetCount;
    case TextField::PerPublisherLimit: return &Settings::perPublisherLimit;
    case TextField::SoundPath: return &Settings::soundPath;
    case TextField::PublisherBlacklist: return &Settings::publisherBlacklist;
  }
  return nullptr;
}

// One table row: the field, the text as the user typed it, and the exact message expected, or
// nullopt when the value must be stored unchanged.
struct RefusalCase {
  TextField field;
  std::string typed;                   // UTF-8
  std::optional<std::string> refusal;  // nothing: stored as typed
};

TEST(TypedValueRefusal, NamesTheFieldAndTheProblem) {
  // The rows pair accepted values with each refusal. Leading or trailing ASCII blanks are refused
  // in every field. A full-width space is refused in UserName and Password but kept in
  // PublisherBlacklist. Also refused: a matching pair of quotes at both ends, any CR or LF, a
  // character with no GBK form (named in the message except in Password), and an embedded NUL. For
  // length, 10239 bytes passes and 10240 is refused.
  const RefusalCase cases[] = {
      {TextField::UserName, "张三", std::nullopt},
      {TextField::PublisherBlacklist, "甲, 乙，丙", std::nullopt},  // blanks inside are kept
      {TextField::SoundPath, "/home/u/My Sounds/叮.wav", std::nullopt},
      {TextField::Password, "a\"b'c", std::nullopt},  // a quote that does not enclose the value
      {TextField::TakerAccount, "\"", std::nullopt},
      {TextField::UserName, "", std::nullopt},
      {TextField::UserName, " 张三", "“用户名”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。"},
      {TextField::TakerAccount, "taker\t", "“接手小号”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。"},
      {TextField::DepositMin, " ", "“担保金大于等于”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。"},
      {TextField::Password, " secret", "“密码”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。"},
      {TextField::Password, "secret　", "“密码”的开头或结尾有全角空格，登录时会被去掉，请删去。"},
      {TextField::UserName, "　张三", "“用户名”的开头或结尾有全角空格，登录时会被去掉，请删去。"},
      {TextField::PublisherBlacklist, "　甲", std::nullopt},  // the file keeps it, and no login trims it
      {TextField::PublisherBlacklist, "\"甲,乙\"",
       "“发布方黑名单”的两端是一对引号，读回时引号会被去掉，请去掉这对引号。"},
      {TextField::SoundPath, "'/tmp/a b.wav'", "“自定义提示音”的两端是一对引号，读回时引号会被去掉，请去掉这对引号。"},
      {TextField::PublisherBlacklist, "甲\r\n[x]", "“发布方黑名单”含有换行，请改成一行。"},
      {TextField::TargetCount, "5\n", "“要抢任务数”含有换行，请改成一行。"},
      {TextField::UserName, "김철수", "“用户名”含有“김”，配置文件的编码（GBK）中没有这个字符，请删去或换成别的字符。"},
      {TextField::PublisherBlacklist, "甲,😀",
       "“发布方黑名单”含有“😀”，配置文件的编码（GBK）中没有这个字符，请删去或换成别的字符。"},
      {TextField::SoundPath, "/home/Jörg/ring.wav",
       "“自定义提示音”含有“ö”，配置文件的编码（GBK）中没有这个字符，请删去或换成别的字符。"},
      // The password is never shown, not even the one character.
      {TextField::Password, "pässword", "“密码”含有配置文件的编码（GBK）中没有的字符，无法保存，请换成别的字符。"},
      {TextField::PerPublisherLimit, std::string("3\0", 2), "“每个发布人每天接的次数”含有空字符，无法保存。"},
      {TextField::PublisherBlacklist, std::string(10239, 'x'), std::nullopt},
      {TextField::PublisherBlacklist, std::string(10240, 'x'),
       "“发布方黑名单”太长（10240 字节），配置文件最多只能读回 10239 字节。"},
  };
  for (const RefusalCase& c : cases) {
    // Only the first 40 bytes are printed, so the long rows do not flood the failure output.
    SCOPED_TRACE(::testing::PrintToString(c.typed.substr(0, 40)));
    EXPECT_EQ(TypedValueRefusal(c.field, c.typed), c.refusal);
    // The rules on a record already in GBK (a save's check) agree, except on what only
    // UTF-8 can show.
    if (const std::optional<std::string> gbk = text::TryUtf8ToGbk(c.typed)) {
      // Every other member stays empty, so any message StoredValueRefusals returns must come from
      // this one field; the "" row shows an empty value is accepted.
      Settings record = {};
      record.*MemberOf(c.field) = *gbk;
      // The stored-record check returns a list with one message per refused field; with a single
      // filled field it holds at most one.
      EXPECT_EQ(StoredValueRefusals(record), c.refusal ? std::vector<std::string>{*c.refusal} : std::vector<std::string>{});
    }
  }
}

TEST(TypedValueRefusal, ListsEveryRefusedFieldInOrder) {
  // Only the second and third values are refused. The expected list drops the accepted UserName
  // and keeps input order: Password, then PublisherBlacklist.
  const std::vector<TypedValue> typed = {
      {TextField::UserName, "张三"}, {TextField::Password, " pw"}, {TextField::PublisherBlacklist, "a\nb"}};
  EXPECT_EQ(TypedValueRefusals(typed),
            (std::vector<std::string>{"“密码”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。",
                                      "“发布方黑名单”含有换行，请改成一行。"}));
  // RefusalBoxText puts a heading line first, then joins the messages with "\n", with no trailing
  // newline.
  EXPECT_EQ(RefusalBoxText(TypedValueRefusals(typed)),
            "配置没有保存：\n“密码”的开头或结尾有空白，保存后读回时会被去掉，请删去这些空白。\n"
            "“发布方黑名单”含有换行，请改成一行。");
}

// The rule is exact: what it lets through comes back from the file as typed, in every
// field, whatever the characters.
TEST(TypedValueRefusal, EveryValueItAcceptsComesBackAsTyped) {
  // The pieces are picked to hit each rule: ASCII and full-width blanks, both quote kinds, CR, a
  // control character, characters with and without a GBK form, and punctuation such as = [ ] ; and
  // backslash.
  const std::vector<std::string> pieces = {"a",  "Z",  "0",  " ", "\t", "\"", "'",  "=", "[", "]",    ";",
                                           "张", "，", "　", "ö", "😀",  "?",  "\\", "€", "ü", "\x1A", "\r"};
  // A fixed seed makes every run draw the same values, so a failing round can be reproduced.
  std::mt19937 random(20100621);
  int accepted = 0;
  int refused = 0;
  // 80 rounds of 9 fields give 720 draws, which the two counters split.
  for (int round = 0; round < 80; ++round) {
    Settings s = {};
    std::string* members[] = {&s.userName,          &s.password,   &s.takerAccount,
                              &s.depositMin,        &s.depositMax, &s.targetCount,
                              &s.perPublisherLimit, &s.soundPath,  &s.publisherBlacklist};
    // The cast pairs index f with members[f], so this array must list the fields in the
    // enumerators' order.
    for (int f = 0; f < 9; ++f) {
      std::string typed;
      // Each value is 1 to 4 pieces; for example, random() % 4 == 2 gives three pieces.
      const int length = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < length; ++i) typed += pieces[random() % pieces.size()];
      // A refused value is replaced, so that each round stores what was accepted.
      if (TypedValueRefusal(static_cast<TextField>(f), typed)) {
        ++refused;
        // "x" passes in every field and has a GBK form. The dereference below relies on an
        // accepted value converting too.
        typed = "x";
      } else {
        ++accepted;
      }
      *members[f] = *text::TryUtf8ToGbk(typed);
    }
    velkor::testing::TempDir dir;
    // Saving and loading must give back an equal record. A value that changed on the way would
    // mean the rule let through something the file cannot keep.
    ASSERT_TRUE(SaveSettings(dir.path() / "Configuration.dll", s).written) << round;
    ASSERT_EQ(LoadSettings(dir.path() / "Configuration.dll"), s) << round;
  }
  // The sweep both stored and refused a fair share.
  EXPECT_GT(accepted, 150);
  EXPECT_GT(refused, 150);
}

}  // namespace
}  // namespace velkor::settings
