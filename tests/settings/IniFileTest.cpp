// SPDX-License-Identifier: MIT
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GbkLiterals.h"
#include "IniKeys.h"
#include "support/TempDir.h"

namespace velkor::settings {
namespace {

using testing::Fixture;
using testing::G;
using testing::ReadBytes;
using testing::WriteBytes;

// The section name as GBK bytes, matching what the fixture files hold.
const std::string kSection = G("保存配置");

// Converts the key to GBK and reads it from kSection.
std::string ReadKey(const IniFile& ini, std::string_view utf8Key) { return ini.Read(kSection, G(utf8Key)); }

// ---- reading ----

TEST(IniFileRead, MissingFileSectionOrKeyReadsEmpty) {
  velkor::testing::TempDir dir;
  // This overload reads straight from a path, and a file that does not exist gives "".
  EXPECT_EQ(testing::ReadKey(dir.path() / "absent.ini", kSection, G("用户名")), "");
  // 用户名 exists only under [其他], so it must not be found in 保存配置.
  const IniFile ini(G("[其他]\r\n用户名=x\r\n[保存配置]\r\n密码=y\r\n"));
  EXPECT_EQ(ini.Read(G("没有"), G("用户名")), "");
  EXPECT_EQ(ReadKey(ini, "用户名"), "");  // only in another section
  EXPECT_EQ(ReadKey(ini, "密码"), "y");
  EXPECT_EQ(IniFile().Read(kSection, G("密码")), "");
}

TEST(IniFileRead, TrimsBlanksAroundKeysAndValuesAsWindowsDoes) {
  // Spaces and tabs are trimmed at both ends of names and values, and the inner blank of "张 三"
  // stays. A line with no "=" gives no value.
  const IniFile ini(G("  [保存配置]  \r\n \t用户名 \t=  张 三 \t\r\n密码=\r\n小号 =   \r\n次数\r\n"));
  EXPECT_EQ(ReadKey(ini, "用户名"), G("张 三"));
  EXPECT_EQ(ReadKey(ini, "密码"), "");
  EXPECT_EQ(ReadKey(ini, "小号"), "");
  EXPECT_EQ(ReadKey(ini, "次数"), "");  // a key line without "="
}

TEST(IniFileRead, NamesIgnoreAsciiCaseButNotDoubleByteCharacters) {
  // The literal is split so that "A" is not read as another hex digit of the \x81 escape.
  const IniFile ini(
      std::string("[Section]\r\nKey=1\r\n[\x81"
                  "A]\r\nx=2\r\n"));
  EXPECT_EQ(ini.Read("SECTION", "key"), "1");
  EXPECT_EQ(ini.Read("section", "KEY"), "1");
  // 0x81 0x41 and 0x81 0x61 are two different characters whose second bytes are "A"/"a".
  EXPECT_EQ(ini.Read("\x81"
                     "A",
                     "x"),
            "2");
  // The second byte of a double-byte character is not case-folded, so "\x81a" names another
  // section.
  EXPECT_EQ(ini.Read("\x81"
                     "a",
                     "x"),
            "");
}

TEST(IniFileRead, QuotedValuesLoseMatchingQuotes) {
  // Matching quotes, double or single, are removed. A mismatched pair or a lone quote is kept, and
  // "" becomes empty.
  const IniFile ini = IniFile::Load(Fixture("config_quoted_values.ini"));
  EXPECT_EQ(ReadKey(ini, "用户名"), G("张三"));
  EXPECT_EQ(ReadKey(ini, "密码"), "pa ss");
  EXPECT_EQ(ReadKey(ini, "小号"), "\"mismatched'");
  EXPECT_EQ(ReadKey(ini, "担保金大于"), "\"");  // a lone quotation mark stays
  EXPECT_EQ(ReadKey(ini, "担保金小于"), "");
  EXPECT_EQ(ReadKey(ini, "要抢任务数"), " 12 ");  // blanks inside the quotes stay
  EXPECT_EQ(ReadKey(ini, "次数"), "a\"b");
  EXPECT_EQ(ReadKey(ini, "过滤内容"), G("甲,乙"));
  EXPECT_EQ(ReadKey(ini, "提示音路径"), "\"/home/u/ring.wav");
}

TEST(IniFileRead, AcceptsLfAndCrLfLineEndsAndNoFinalNewline) {
  for (const char* name : {"config_lf_line_ends.ini", "config_no_final_newline.ini"}) {
    SCOPED_TRACE(name);
    const IniFile ini = IniFile::Load(Fixture(name));
    EXPECT_EQ(ReadKey(ini, "用户名"), G("张三"));
    EXPECT_EQ(ReadKey(ini, "店铺"), "2");
    EXPECT_EQ(ReadKey(ini, "收货区3"), G("真"));
    EXPECT_EQ(ReadKey(ini, "过滤内容"), G("甲,乙,丙"));  // the last line
  }
}

// Only the first section of a repeated name and the first key of a repeated name are seen. A key
// found only in a later section reads as empty.
TEST(IniFileRead, FirstSectionAndFirstKeyOfANameCount) {
  const IniFile ini = IniFile::Load(Fixture("config_duplicate_sections.ini"));
  EXPECT_EQ(ReadKey(ini, "用户名"), "first");
  EXPECT_EQ(ReadKey(ini, "小号"), "");  // only in the second section of the name
  EXPECT_EQ(ini.Read(kSection, "KEY"), "Mixed");
  EXPECT_EQ(ini.Read("other", "key"), "other");
}

TEST(IniFileRead, ValuesComeBackCutTo10239BytesNeverInsideACharacter) {
  const std::string ascii(20000, 'a');
  // The limit is kProfileValueLimit, 10,239 bytes per the test name. 20,000 ASCII bytes come back
  // cut to that length, and a value of exactly that length comes back whole.
  EXPECT_EQ(IniFile("[s]\r\nk=" + ascii + "\r\n").Read("s", "k"), ascii.substr(0, kProfileValueLimit));
  const std::string exact(kProfileValueLimit, 'b');
  EXPECT_EQ(IniFile("[s]\r\nk=" + exact + "\r\n").Read("s", "k"), exact);

  std::string chinese;
  while (chinese.size() < 12000) chinese += G("张");
  const std::string cut = IniFile("[s]\r\nk=" + chinese + "\r\n").Read("s", "k");
  // 10,239 bytes would end on the lead byte of character 5,120. The cut backs off to 10,238 bytes,
  // 5,119 whole characters.
  EXPECT_EQ(cut.size(), kProfileValueLimit - 1);  // 10,239 is odd: the last character would be split
  EXPECT_EQ(cut, chinese.substr(0, kProfileValueLimit - 1));

  // With one ASCII byte first, 1 + 2 × 5,119 = 10,239, so the full limit is kept.
  std::string mixed = "x" + chinese;  // one ASCII byte first: 1 + 2n = 10,239 fits exactly
  EXPECT_EQ(IniFile("[s]\r\nk=" + mixed + "\r\n").Read("s", "k"), mixed.substr(0, kProfileValueLimit));

  // The quotes are taken off the whole value before it is cut.
  EXPECT_EQ(IniFile("[s]\r\nk=\"" + ascii + "\"\r\n").Read("s", "k"), ascii.substr(0, kProfileValueLimit));
}

TEST(IniFileRead, TruncatedBinaryFileReadsWhatIsThereAndStopsValuesAtNul) {
  const IniFile ini = IniFile::Load(Fixture("config_truncated_binary.ini"));
  EXPECT_EQ(ReadKey(ini, "用户名"), "abc");
  EXPECT_EQ(ReadKey(ini, "密码"), "");  // the value begins with a NUL byte
  EXPECT_EQ(ReadKey(ini, "小号"), "x");
  std::string all;
  // Every byte from 1 to 255 except LF belongs to the value, CR included, so a CR not followed by
  // LF does not end a line.
  for (int b = 1; b < 256; ++b) {
    if (b != '\n') all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(ReadKey(ini, "过滤内容"), all);
  // A trailing lead byte with nothing after it is kept as it is.
  EXPECT_EQ(ReadKey(ini, "担保金大于"), "12\xB5");  // cut inside its last character, no newline
  EXPECT_EQ(ReadKey(ini, "担保金小于"), "");
}

TEST(IniFileRead, Utf16FileIsNotMistakenForItsText) {
  const IniFile ini = IniFile::Load(Fixture("config_utf16_encoded.ini"));
  // UTF-16 bytes never match the GBK key names, so nothing is found instead of misread text.
  EXPECT_EQ(ReadKey(ini, "用户名"), "");
}

TEST(IniFileRead, HugeLinesOddBytesAndCutFilesReadWhatTheyHold) {
  // A 3 MiB value, a 1 MiB line of "[", a 1 MiB key of NULs, then empty keys, broken headers, bare
  // CRs and a 0x1A byte.
  std::string bytes = "[s]\r\nk=" + std::string(3 << 20, 'v') + "\r\n";
  bytes += std::string(1 << 20, '[') + "\r\n" + std::string(1 << 20, '\0') + "=\r\n";
  bytes += "=\r\n[\r\n]\r\n[]\r\n[[]]\r\n\r\r\r\n\x1A\r\n";
  const IniFile ini(bytes);
  // A huge value is still cut to the limit.
  EXPECT_EQ(ini.Read("s", "k").size(), kProfileValueLimit);
  EXPECT_EQ(ini.Read("s", "x"), "");
  // Neither an empty section nor an empty key matches the "[]" and "=" lines in the document.
  EXPECT_EQ(ini.Read("", ""), "");
  EXPECT_EQ(ini.Read("[", "k"), "");
  // A file cut off anywhere reads what it holds up to the cut.
  struct Cut {
    std::string tail;  // after "[s]\r\n"
    std::string value;
  };
  // Each tail comes after "[s]\r\n". A lone lead byte or a lone quote in the value is kept, while
  // an unfinished header after "k=v" does not cost the key its value.
  for (const Cut& c : {Cut{"[", ""}, Cut{"[s", ""}, Cut{"k=", ""}, Cut{"k=v", "v"}, Cut{"k=\xB1", "\xB1"},
                       Cut{"\xB1", ""}, Cut{"[\xB1", ""}, Cut{"k=\"", "\""}, Cut{"\r", ""}, Cut{"k=v\r\n[", "v"}}) {
    EXPECT_EQ(IniFile("[s]\r\n" + c.tail).Read("s", "k"), c.value) << ::testing::PrintToString(c.tail);
  }
}

TEST(IniFileRead, UnreadableFileReadsEmpty) {
  velkor::testing::TempDir dir;
  // A directory in the file's place.
  std::filesystem::create_directory(dir.path() / "Configuration.dll");
  // An unreadable path reads like a missing one: empty.
  EXPECT_EQ(testing::ReadKey(dir.path() / "Configuration.dll", "s", "k"), "");
}

// ---- writing ----

TEST(IniFileWrite, CreatesFileAndSectionWithCrLfLines) {
  velkor::testing::TempDir dir;
  const auto file = dir.path() / "new.ini";
  // A missing file is created with the header and the key line, both ending in CR LF, and the
  // second key is added after the first.
  ASSERT_TRUE(testing::StoreOneKey(file, kSection, G("用户名"), G("张三")));
  EXPECT_EQ(ReadBytes(file), G("[保存配置]\r\n用户名=张三\r\n"));
  ASSERT_TRUE(testing::StoreOneKey(file, kSection, G("密码"), "pw"));
  EXPECT_EQ(ReadBytes(file), G("[保存配置]\r\n用户名=张三\r\n密码=pw\r\n"));
}

TEST(IniFileWrite, ReplacesKeyLineInPlaceAndKeepsEveryOtherByte) {
  const std::string original = ReadBytes(Fixture("config_odd_lines.ini"));
  IniFile ini(original);
  ASSERT_EQ(ReadKey(ini, "用户名"), "old name");
  // Only the old key line changes, rewritten as "key=value\r\n" without its blanks. Every other
  // byte of the file stays.
  ASSERT_TRUE(ini.Write(kSection, G("用户名"), G("新名字")));
  std::string expected = original;
  const std::string oldLine = G("  用户名 = old name  \r\n");
  expected.replace(expected.find(oldLine), oldLine.size(), G("用户名=新名字\r\n"));
  EXPECT_EQ(ini.bytes(), expected);

  // A line that ended in a lone LF is rewritten with CR LF; the rest stays.
  ASSERT_TRUE(ini.Write(kSection, G("密码"), "new secret"));
  const std::string lfLine = G("密码=secret\n");
  // The rewritten line ends in CR LF even where the old one ended in LF alone.
  expected.replace(expected.find(lfLine), lfLine.size(), G("密码=new secret\r\n"));
  EXPECT_EQ(ini.bytes(), expected);
}

TEST(IniFileWrite, NewKeyGoesAfterLastLineOfItsSectionBeforeTrailingBlankLines) {
  const std::string original = ReadBytes(Fixture("config_odd_lines.ini"));
  IniFile ini(original);
  ASSERT_TRUE(ini.Write(kSection, G("小号"), "taker"));
  std::string expected = original;
  const std::string anchor = G("密码=secret\n");
  // The new line follows the section's last key line, "密码=secret\n", and that line keeps its LF
  // ending.
  expected.insert(expected.find(anchor) + anchor.size(), G("小号=taker\r\n"));
  EXPECT_EQ(ini.bytes(), expected);
  EXPECT_EQ(ReadKey(ini, "小号"), "taker");
}

TEST(IniFileWrite, NewSectionGoesAtTheEndAfterEndingAnUnterminatedLastLine) {
  const std::string original = ReadBytes(Fixture("config_odd_lines.ini"));
  ASSERT_NE(original.back(), '\n');
  IniFile ini(original);
  ASSERT_TRUE(ini.Write(G("新节"), "k", "v"));
  // A CR LF first ends the unterminated last line, so the new header starts on a line of its own.
  EXPECT_EQ(ini.bytes(), original + "\r\n" + G("[新节]\r\nk=v\r\n"));

  // The unterminated last line belongs to the section written to.
  IniFile last(original);
  // In the fixture, the unterminated last line (x=1) belongs to section 最后. Writing there ends
  // that line, then adds y after it.
  ASSERT_TRUE(last.Write(G("最后"), "y", "2"));
  EXPECT_EQ(last.bytes(), original + "\r\ny=2\r\n");
  EXPECT_EQ(last.Read(G("最后"), "x"), "1");
}

TEST(IniFileWrite, KeyIntoASectionWhoseHeaderIsTheLastLine) {
  // The header is the last line and has no line end, so one is added before the key.
  IniFile ini(std::string("[a]\r\nx=1\r\n[s]"));
  ASSERT_TRUE(ini.Write("s", "k", "v"));
  EXPECT_EQ(ini.bytes(), "[a]\r\nx=1\r\n[s]\r\nk=v\r\n");
  // The key goes straight after the header, and the blank lines stay between it and [t].
  IniFile empty(std::string("[s]\r\n\r\n\r\n[t]\r\n"));
  ASSERT_TRUE(empty.Write("s", "k", "v"));
  EXPECT_EQ(empty.bytes(), "[s]\r\nk=v\r\n\r\n\r\n[t]\r\n");
}

TEST(IniFileWrite, WritesIntoTheFirstSectionAndFirstKeyOfAName) {
  const std::string original = ReadBytes(Fixture("config_duplicate_sections.ini"));
  IniFile ini(original);
  ASSERT_TRUE(ini.Write(kSection, G("用户名"), "new"));
  ASSERT_TRUE(ini.Write(kSection, G("小号"), "t"));  // present only in the second section: new in the first
  std::string expected = original;
  expected.replace(expected.find(G("用户名=first\r\n")), G("用户名=first\r\n").size(), G("用户名=new\r\n"));
  // 11 is the length of "Key=Mixed\r\n", the last line of the first section, so 小号 lands right
  // after it.
  expected.insert(expected.find("Key=Mixed\r\n") + 11, G("小号=t\r\n"));
  EXPECT_EQ(ini.bytes(), expected);
  EXPECT_EQ(ReadKey(ini, "小号"), "t");
}

TEST(IniFileWrite, ValuesAreWrittenAsGivenAndQuotesStrippedOnRead) {
  IniFile ini;
  // Values are stored byte for byte, quotes and blanks included, while Read strips them. A written
  // value may read back different.
  ASSERT_TRUE(ini.Write("s", "k", "\"quoted\""));
  ASSERT_TRUE(ini.Write("s", "b", "  padded  "));
  EXPECT_EQ(ini.bytes(), "[s]\r\nk=\"quoted\"\r\nb=  padded  \r\n");
  EXPECT_EQ(ini.Read("s", "k"), "quoted");
  EXPECT_EQ(ini.Read("s", "b"), "padded");
}

TEST(IniFileWrite, TextsEndAtTheirFirstNul) {
  IniFile ini;
  // Section, key and value are each cut at their first NUL.
  ASSERT_TRUE(ini.Write(std::string("s\0x", 3), std::string("k\0y", 3), std::string("v\0z", 3)));
  EXPECT_EQ(ini.bytes(), "[s]\r\nk=v\r\n");
}

TEST(IniFileWrite, KeyLineCaseOfAnExistingKeyIsReplacedByTheWrittenName) {
  IniFile ini(std::string("[S]\r\nKEY=1\r\n"));
  // The match ignores ASCII case. The key line takes the spelling given to Write, while the header
  // "[S]" keeps its own.
  ASSERT_TRUE(ini.Write("s", "key", "2"));
  EXPECT_EQ(ini.bytes(), "[S]\r\nkey=2\r\n");
}

// The batch of writes stored once gives the bytes that the writes made one by one
// through the file give.
TEST(IniFileUpdate, BatchStoreEqualsSequentialWrites) {
  // The list includes a repeated key and an empty value, so replacing and clearing are both
  // compared.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {G("用户名"), G("张三")}, {G("密码"), "pw"}, {G("新键"), "1"}, {G("用户名"), "again"}, {G("小号"), ""}};
  const char* fixtures[] = {"config_odd_lines.ini",        "config_duplicate_sections.ini",
                            "config_truncated_binary.ini", "config_lf_line_ends.ini",
                            "config_no_final_newline.ini", "config_utf16_encoded.ini",
                            "config_quoted_values.ini",    nullptr};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name ? name : "no file");
    velkor::testing::TempDir dir;
    const auto one = dir.path() / "one.ini";
    const auto batch = dir.path() / "batch.ini";
    if (name) {
      WriteBytes(one, ReadBytes(Fixture(name)));
      WriteBytes(batch, ReadBytes(Fixture(name)));
    }
    for (const auto& [key, value] : writes) ASSERT_TRUE(testing::StoreOneKey(one, kSection, key, value));
    // IniFileUpdate gathers the writes and puts them into the file in one Store. The bytes must
    // equal those of the one-key-at-a-time stores.
    IniFileUpdate update(batch);
    for (const auto& [key, value] : writes) update.Write(kSection, key, value);
    ASSERT_TRUE(update.Store());
    EXPECT_EQ(ReadBytes(batch), ReadBytes(one));
  }
}

// A value pasted with its line breaks used to be written raw: the file gained lines, a
// pasted "[x]" opened a section, and only the first line read back.
TEST(IniFile, AValueWithALineBreakIsRefusedAndNothingChanges) {
  const std::string before = "[s]\r\nk=old\r\n[t]\r\nu=1\r\n";
  // CR LF, a lone LF, a lone CR, a pasted header and a trailing LF are each refused. The error
  // names the key, and the document is untouched.
  for (const std::string value : {"a\r\nb", "a\nb", "a\rb", "line\r\n[x]\r\ny=1", "end\n"}) {
    SCOPED_TRACE(::testing::PrintToString(value));
    IniFile ini(before);
    const FileResult result = ini.Write("s", "k", value);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "配置项“k”含有换行，不能写入配置文件");
    EXPECT_EQ(ini.bytes(), before);
  }
  IniFile ini(before);
  // Line breaks in a key or a section name are refused too.
  EXPECT_FALSE(ini.Write("s", "k\n", "v"));
  EXPECT_FALSE(ini.Write("s\r\n[t]", "k", "v"));
  EXPECT_EQ(ini.bytes(), before);
}

TEST(IniFileUpdate, ARefusedWriteStoresNothing) {
  velkor::testing::TempDir dir;
  const auto file = dir.path() / "Configuration.dll";
  const std::string before = "[" + kSection + "]\r\n" + G("过滤内容") + "=old\r\n";
  WriteBytes(file, before);
  IniFileUpdate update(file);
  update.Write(kSection, G("用户名"), "name");
  // One refused write fails the whole batch: the writes before and after it are not stored either.
  update.Write(kSection, G("过滤内容"), "a\r\nb");
  update.Write(kSection, G("小号"), "taker");
  const FileResult stored = update.Store();
  EXPECT_FALSE(stored);
  EXPECT_EQ(stored.error, "配置项“过滤内容”含有换行，不能写入配置文件");
  EXPECT_EQ(ReadBytes(file), before);

  // StoreOneKey refuses the same value and leaves the file unchanged.
  const FileResult one = testing::StoreOneKey(file, kSection, G("过滤内容"), "a\nb");
  EXPECT_FALSE(one);
  EXPECT_EQ(ReadBytes(file), before);
}

TEST(IniFileUpdate, AnExistingFileThatCannotBeReadIsNotReplaced) {
  velkor::testing::TempDir dir;
  const auto file = dir.path() / "Configuration.dll";
  // A directory where the file should be makes Store fail with the not-regular-file error, and the
  // directory is not replaced.
  std::filesystem::create_directory(file);
  IniFileUpdate update(file);
  update.Write("s", "k", "v");
  const FileResult result = update.Store();
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, file.string() + " 不是普通文件");
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

// Random documents of troublesome bytes: no crash, and a key written reads back.
TEST(IniFileProperty, WrittenValueReadsBackInAnyDocument) {
  // A fixed seed makes the 3,000 documents the same on every run, so a failure can be reproduced.
  std::mt19937 random(20261213);
  // The NUL byte is appended separately, because a string built from a literal would stop at it.
  const std::string alphabet = std::string("[]= \t\r\n;\"'aAkKsS\xB1\xA3\x81\x41\x1A") + std::string(1, '\0');
  // The value alphabet holds no blanks, quotes or line breaks, which Read would strip or Write
  // would refuse.
  const std::string valueAlphabet = "abc\xD5\xC5xyz012";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 80);
    for (int i = 0; i < length; ++i) bytes.push_back(alphabet[random() % alphabet.size()]);
    IniFile ini(bytes);
    // The random case of section and key checks the ASCII-insensitive match against names in the
    // document.
    const std::string section = (random() % 2) ? "s" : "S";
    const std::string key = (random() % 2) ? "k" : "K";
    std::string value;
    const int valueLength = static_cast<int>(random() % 6);
    for (int i = 0; i < valueLength; ++i) value.push_back(valueAlphabet[random() % valueAlphabet.size()]);
    (void)ini.Read(section, key);
    ASSERT_TRUE(ini.Write(section, key, value));
    ASSERT_EQ(ini.Read(section, key), value) << "document: " << ::testing::PrintToString(bytes);
    // Written lines end in CR LF.
    ASSERT_NE(ini.bytes().find(key + "=" + value + "\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace velkor::settings
