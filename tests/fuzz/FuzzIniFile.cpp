// SPDX-License-Identifier: MIT
// The INI reader and writer over any file: a value read is at most 10,239 bytes; a
// value written (one that a read gives back whole: one line, no blanks or matching
// quotes around it) reads back as written, and every other key reads as before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "settings/IniFile.h"

namespace {

using Name = std::pair<std::string, std::string>;  // section, key

bool IsBlank(char c) { return std::string_view(" \t\r\n\v\f\x1A").find(c) != std::string_view::npos; }

bool HasOuterBlank(std::string_view s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Equal ignoring ASCII case byte by byte: wider than the file's own comparison, which
// keeps double-byte characters exact, so a name it calls different surely is.
bool MaybeSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// A section and key that a write puts on lines of their own, as the same names.
bool Writable(const Name& n) {
  const auto& [section, key] = n;
  // The writer refuses a line break in a name as in a value.
  if (section.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) return false;
  if (key.find_first_of(std::string_view("\0\r\n=", 4)) != std::string::npos) return false;
  return !HasOuterBlank(key) && (key.empty() || key.front() != '[');
}

// A value that a read gives back whole.
bool Plain(std::string_view v) {
  // A line break is refused by the writer; a NUL ends the value in the file.
  if (v.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos || HasOuterBlank(v)) return false;
  if (v.size() > velkor::settings::kProfileValueLimit) return false;
  return !(v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front());
}

// Names to read and write: the ones the file itself seems to hold, and a few more.
std::vector<Name> NamesIn(std::string_view file) {
  std::vector<Name> names = {{"\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3", "\xD3\xC3\xBB\xA7\xC3\xFB"}, {"a", "b"}, {"A", "B"}};
  std::string section;
  for (std::size_t at = 0; at < file.size() && names.size() < 8;) {
    std::size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.front() == '[' && line.rfind(']') != std::string_view::npos && line.rfind(']') > 0) {
      section = std::string(line.substr(1, line.rfind(']') - 1));
      continue;
    }
    std::string_view key = line.substr(0, line.find('='));
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    if (!key.empty()) names.emplace_back(section, std::string(key));
  }
  // A name ends at its first NUL byte, as a C string does.
  for (Name& n : names) {
    n.first.resize(std::min(n.first.size(), n.first.find('\0')));
    n.second.resize(std::min(n.second.size(), n.second.find('\0')));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velkor::settings::IniFile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Name> names = NamesIn(bytes);
  // Values to write: short ones, one from the file's own second half, and for one input in
  // eight once one of the longest a read gives back (it is slow to copy about).
  const std::vector<std::string> values = {"v", "\xD5\xE6", "", std::string(bytes.substr(bytes.size() / 2, 64))};
  const std::string longest(velkor::settings::kProfileValueLimit, 'x');

  IniFile file{std::string(bytes)};
  for (std::size_t w = 0; w < names.size(); ++w) {
    const Name& target = names[w];
    const std::string& value = (w == 1 && size % 8 == 0) ? longest : values[w % values.size()];
    std::vector<std::string> before;
    for (const Name& n : names) {
      before.push_back(file.Read(n.first, n.second));
      VELKOR_FUZZ_CHECK(before.back().size() <= velkor::settings::kProfileValueLimit, "a value read fits the buffer");
    }
    if (!Writable(target) || !Plain(value)) continue;
    file.Write(target.first, target.second, value);
    VELKOR_FUZZ_CHECK(file.Read(target.first, target.second) == value, "a value written reads back as written");
    for (std::size_t i = 0; i < names.size(); ++i) {
      const Name& n = names[i];
      if (MaybeSameName(n.first, target.first) && MaybeSameName(n.second, target.second)) continue;
      VELKOR_FUZZ_CHECK(file.Read(n.first, n.second) == before[i], "a write leaves every other key as it was");
    }
  }
  return 0;
}
