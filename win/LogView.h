// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "engine/EngineEvents.h"

namespace velkor::win {

// The lines a log keeps: a day of scanning must not fill the memory.
inline constexpr int kLogMaxLines = 20000;

// One of the two logs (超级编辑框1, 超级编辑框2): a read-only RichEdit 4.1 control to
// which texts are appended in the colours of engine::Colour, as plain text (page text
// never turns into rich text), face 宋体 at 10 points, no effects. Each CR LF is one line
// break and nothing is added or trimmed. Beyond maxLines whole lines the oldest go. A
// reader whose caret stood at the end keeps following the new text; one who has placed
// it elsewhere keeps that place. Window thread only.
class LogView {
 public:
  explicit LogView(HWND richEdit, int maxLines = kLogMaxLines);

  void Append(std::wstring_view text, engine::Colour colour);
  void Clear();

  // The whole lines (ended by a line break) the log holds now.
  [[nodiscard]] int lines() const { return m_lines; }
  [[nodiscard]] HWND handle() const { return m_edit; }

 private:
  void InsertPlainAtEnd(std::wstring_view text) const;
  // Removes the first `count` lines; returns how many characters went.
  LONG DropOldestLines(int count) const;
  [[nodiscard]] LONG Length() const;

  HWND m_edit;
  int m_maxLines;
  int m_lines = 0;
};

}  // namespace velkor::win
