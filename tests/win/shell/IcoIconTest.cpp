// SPDX-License-Identifier: MIT
// LoadIconFromIcoBytes on the program's own icons and on damaged ones: a damaged file
// gives no icon, never a crash or a read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "IconPicture.h"
#include "ShellTestResourceIds.h"
#include "win/tray/BuiltInIcons.h"
#include "icofile/IcoFile.h"
#include "win/tray/IcoIcon.h"

namespace velkor::win {
namespace {

using testing::IconSize;
using testing::PictureOf;

// ICO layout: a 6-byte header is followed by one 16-byte directory entry per image.
constexpr int kEntriesAt = 6;
constexpr int kEntrySize = 16;

// The program's normal icon, stored in the test executable as raw data. It is empty when the
// resource is missing, and the first test then fails on it.
std::string NormalIconFile() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VELKOR_TEST_IDR_NORMAL), RT_RCDATA);
  if (found == nullptr) return {};
  return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                     SizeofResource(module, found));
}

std::string RedIconFile() { return BuiltInFlashIcons().at(0); }

// The byte offset of a field inside an entry. For example, entry 4's offset field is at 6 + 16 × 4
// + 12 = 82.
int EntryField(int index, int field) { return kEntriesAt + kEntrySize * index + field; }

// Reads little-endian. at() throws instead of reading past the end of the bytes.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
  return value;
}
// In a directory entry, byte 8 holds the image's byte size and byte 12 holds its offset from the
// start of the file.
std::uint32_t SizeOf(const std::string& ico, int index) { return U32(ico, EntryField(index, 8)); }
std::uint32_t OffsetOf(const std::string& ico, int index) { return U32(ico, EntryField(index, 12)); }

// Works on a copy and writes value little-endian over width bytes.
std::string WithUnsigned(std::string bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}
std::string WithU32(std::string bytes, std::size_t at, std::uint32_t value) {
  return WithUnsigned(std::move(bytes), at, value, 4);
}
// Keeps the length unchanged, since count bytes are replaced by count fillers, so the other
// images' offsets stay valid.
std::string Overwritten(std::string bytes, std::size_t from, std::size_t count, char filler) {
  bytes.replace(from, count, count, filler);
  return bytes;
}

TEST(IcoIcon, EveryImageOfTheProgramsIconsIsMadeAtItsOwnSize) {
  const std::vector<std::string> flash = BuiltInFlashIcons();
  ASSERT_EQ(flash.size(), 2u);
  const struct {
    const char* picture;
    std::string ico;
  } files[] = {{"normal", NormalIconFile()}, {"red", flash[0]}, {"yellow", flash[1]}};
  // Each file's five images, largest first, in directory order.
  const int sides[] = {128, 64, 48, 32, 16};
  for (const auto& file : files) {
    ASSERT_FALSE(file.ico.empty()) << file.picture;
    for (int index = 0; index < 5; ++index) {
      SCOPED_TRACE(std::string(file.picture) + " image " + std::to_string(index));
      const IcoIcon loaded = LoadIconFromIcoBytes(file.ico, index);
      ASSERT_TRUE(loaded.icon);
      EXPECT_EQ(loaded.width, sides[index]);
      EXPECT_EQ(loaded.height, sides[index]);
      // IconSize reads the colour bitmap of the icon that was made, so this checks the real image
      // and not only the sizes the loader reports.
      const SIZE size = IconSize(loaded.icon.get());
      EXPECT_EQ(size.cx, sides[index]);
      EXPECT_EQ(size.cy, sides[index]);
      EXPECT_EQ(PictureOf(loaded.icon.get()), file.picture);
    }
  }
}

TEST(IcoIcon, DamagedFilesGiveNoIcon) {
  const std::string red = RedIconFile();
  // Room for the header and five entries, because the cases read entries 0 and 4.
  ASSERT_GT(red.size(), 6u + 5 * 16);
  // Image 0 is a PNG and image 4 is a DIB, so the cases damage each kind where its own parser
  // looks.
  const std::size_t pngAt = OffsetOf(red, 0);
  const std::size_t pngSize = SizeOf(red, 0);
  const std::size_t dibAt = OffsetOf(red, 4);
  const std::size_t dibSize = SizeOf(red, 4);
  ASSERT_EQ(red.substr(pngAt, 4), "\x89PNG");
  ASSERT_EQ(U32(red, dibAt), 40u) << "image 4 is a DIB with a BITMAPINFOHEADER";

  // The loader reports width and height from the directory entry even when it makes no icon: 128
  // for image 0 or 16 for image 4 once the entry's first two bytes are present, and 0 when no
  // entry can be read. The DIB cases edit BITMAPINFOHEADER fields by offset: biSize at 0, biWidth
  // at 4, biBitCount at 14 (two bytes) and biCompression at 16.
  const struct {
    const char* name;
    std::string ico;
    int index;
    int width;  // -1: whatever the damaged entry holds
    int height;
  } cases[] = {
      {"no data", "", 0, 0, 0},
      {"header cut to 3 bytes", red.substr(0, 3), 0, 0, 0},
      {"entry cut after width and height", red.substr(0, 8), 0, 128, 128},
      {"entry cut before its offset", red.substr(0, EntryField(0, 12)), 0, 128, 128},
      {"offset beyond the end", WithU32(red, EntryField(0, 12), static_cast<std::uint32_t>(red.size() + 100)), 0, 128,
       128},
      {"offset at the end", WithU32(red, EntryField(0, 12), static_cast<std::uint32_t>(red.size())), 0, 128, 128},
      {"offset of 2 GiB", WithU32(red, EntryField(0, 12), 0x80000000u), 0, 128, 128},
      {"size past the end, PNG cut", red.substr(0, pngAt + pngSize / 2), 0, 128, 128},
      {"size past the end, DIB cut by a byte", red.substr(0, dibAt + dibSize - 1), 4, 16, 16},
      {"size past the end, DIB cut in its header", red.substr(0, dibAt + 20), 4, 16, 16},
      {"size 0", WithU32(red, EntryField(0, 8), 0), 0, 128, 128},
      {"size of -1", WithU32(red, EntryField(0, 8), 0xFFFFFFFFu), 0, 128, 128},
      {"size too short for the DIB", WithU32(red, EntryField(4, 8), static_cast<std::uint32_t>(dibSize - 4)), 4, 16,
       16},
      {"garbage instead of the PNG", Overwritten(red, pngAt, pngSize, 'x'), 0, 128, 128},
      {"PNG signature, then garbage", Overwritten(red, pngAt + 8, pngSize - 8, '\x5a'), 0, 128, 128},
      {"garbage instead of the DIB", Overwritten(red, dibAt, dibSize, '\xff'), 4, 16, 16},
      {"DIB claims a wider image", WithU32(red, dibAt + 4, 64), 4, 16, 16},
      {"DIB header size beyond its data", WithU32(red, dibAt, 100000), 4, 16, 16},
      {"DIB compressed", WithU32(red, dibAt + 16, 1), 4, 16, 16},
      {"DIB of 7 bits per pixel", WithUnsigned(red, dibAt + 14, 7, 2), 4, 16, 16},
      // Entry 5 of a five-image file lies in image 0's PNG bytes; they point nowhere.
      {"index just beyond the entries", red, 5, -1, -1},
      {"index far beyond the entries", red, 100000, 0, 0},
      {"negative index", red, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IcoIcon loaded = LoadIconFromIcoBytes(c.ico, c.index);
    EXPECT_FALSE(loaded.icon);
    // A width or height of -1 skips the check, for the entry that is read out of PNG bytes.
    if (c.width >= 0) {
      EXPECT_EQ(loaded.width, c.width);
    }
    if (c.height >= 0) {
      EXPECT_EQ(loaded.height, c.height);
    }
  }
}

// A cut last image does not spoil the others: they lie wholly before the cut.
TEST(IcoIcon, ACutLastImageLeavesTheOthers) {
  const std::string red = RedIconFile();
  // Keeps only 10 bytes of image 4's data, which is far short of its stated size.
  const std::string cut = red.substr(0, OffsetOf(red, 4) + 10);
  EXPECT_TRUE(LoadIconFromIcoBytes(cut, 0).icon);
  EXPECT_TRUE(LoadIconFromIcoBytes(cut, 3).icon);
  EXPECT_FALSE(LoadIconFromIcoBytes(cut, 4).icon);
}

// ClampedBytes gives at most length bytes from start. The result is empty when start is negative
// or at or past the end, or when length is 0 or less. For example, start 4 and length 10 on six
// bytes gives 6 − 4 = 2 bytes, "ef".
TEST(IcoIcon, ByteRangesAreClampedToTheData) {
  const std::string_view abc = "abcdef";
  const struct {
    const char* name;
    std::string_view bytes;
    std::int64_t start;
    std::int64_t length;
    std::string_view expected;
  } cases[] = {
      {"inside", abc, 1, 3, "bcd"},
      {"whole", abc, 0, 6, abc},
      {"runs past the end", abc, 4, 10, "ef"},
      {"huge length", abc, 5, std::int64_t{1} << 40, "f"},
      {"start at the end", abc, 6, 1, ""},
      {"start beyond the end", abc, 7, 1, ""},
      {"negative start", abc, -1, 3, ""},
      {"length 0", abc, 2, 0, ""},
      {"negative length", abc, 2, -1, ""},
      {"no data", "", 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Start and length are 64-bit, so a case can pass values far beyond 32 bits, such as 2^40.
    const std::string_view got = icofile::ClampedBytes(c.bytes, c.start, c.length);
    EXPECT_EQ(got, c.expected);
    // Always a part of the data itself, never of anything beyond it.
    if (!got.empty()) {
      EXPECT_GE(got.data(), c.bytes.data());
      EXPECT_LE(got.data() + got.size(), c.bytes.data() + c.bytes.size());
    }
  }
}

}  // namespace
}  // namespace velkor::win
