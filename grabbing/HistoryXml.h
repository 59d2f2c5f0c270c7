// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small XML of the publisher history, read and written by hand because its exact
// bytes are a contract with the files already stored: a 39-byte declaration, CR LF and
// TABs before every element, "&quote;" for a quotation mark, no final line end.
namespace velkor::grabbing {

struct HistoryElement {
  std::string name;
  std::string text;  // unescaped; beside child elements without the blanks around each run
  std::vector<HistoryElement> children;
};

// The whole document in its written form (GBK bytes).
[[nodiscard]] std::string WriteHistoryXml(const HistoryElement& root);

// The root element of a well-formed document; empty when the bytes are not one.
// Attributes, comments and processing instructions are skipped.
[[nodiscard]] std::optional<HistoryElement> ParseHistoryXml(std::string_view bytes);

// Element text as stored: the five escapes turned back; any other "&...;" stays as is.
[[nodiscard]] std::string UnescapeHistoryText(std::string_view text);

}  // namespace velkor::grabbing
