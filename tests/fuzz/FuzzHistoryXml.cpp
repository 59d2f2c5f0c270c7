// SPDX-License-Identifier: MIT
// The publisher history's XML over any bytes: whatever the reader accepts, the writer
// writes as a document the reader accepts again; a tree of the shape the program writes
// (text only in elements without children) comes back the same, byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "grabbing/HistoryXml.h"

namespace {

using velkor::grabbing::HistoryElement;

bool Same(const HistoryElement& a, const HistoryElement& b) {
  if (a.name != b.name || a.text != b.text || a.children.size() != b.children.size()) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!Same(a.children[i], b.children[i])) return false;
  }
  return true;
}

bool WhitespaceOnly(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Text only in leaves, and no leaf text of white space alone (the reader drops that).
bool WrittenShape(const HistoryElement& e) {
  if (!e.children.empty() && !e.text.empty()) return false;
  if (!e.text.empty() && WhitespaceOnly(e.text)) return false;
  for (const HistoryElement& child : e.children) {
    if (!WrittenShape(child)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::grabbing;
  const std::optional<HistoryElement> read = ParseHistoryXml({reinterpret_cast<const char*>(data), size});
  if (!read) return 0;
  const std::string written = WriteHistoryXml(*read);
  const std::optional<HistoryElement> again = ParseHistoryXml(written);
  VELKOR_FUZZ_CHECK(again.has_value(), "a written history reads again");
  if (WrittenShape(*read)) {
    VELKOR_FUZZ_CHECK(Same(*again, *read), "a history of the written shape reads back the same");
    VELKOR_FUZZ_CHECK(WriteHistoryXml(*again) == written, "a history written twice gives the same bytes");
  }
  return 0;
}
