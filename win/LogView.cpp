// SPDX-License-Identifier: MIT
#include "LogView.h"

#include <richedit.h>

#include <algorithm>

namespace velkor::win {

namespace {

// RichEdit keeps one CR per line break: CR LF, and a lone CR or LF, become one.
std::wstring AsParagraphs(std::wstring_view text, int& breaks) {
  // Example: "a\r\nb\nc" becomes "a\rb\rc" with breaks = 2. The count feeds the log's line
  // counter.
  std::wstring plain;
  plain.reserve(text.size());
  breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      // The LF of a CR LF pair is skipped, so the pair counts as one break.
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      plain.push_back(L'\r');
      ++breaks;
    } else {
      plain.push_back(c);
    }
  }
  return plain;
}

// Every attribute named in the mask is set. dwEffects = 0 clears bold, italic, underline,
// strikeout and protection, and 10 × 20 twips is 10 points.
CHARFORMAT2W LogFormat(engine::Colour colour) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_OFFSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
                  CFM_PROTECTED | CFM_CHARSET;
  format.dwEffects = 0;
  format.yHeight = 10 * 20;  // twips
  format.yOffset = 0;
  format.crTextColor = static_cast<COLORREF>(colour);  // engine::Colour is 0x00BBGGRR already
  format.bCharSet = GB2312_CHARSET;
  wcscpy(format.szFaceName, L"宋体");
  return format;
}

}  // namespace

// Only stores the handle. Lines already in the control when it is wrapped are not counted.
LogView::LogView(HWND richEdit, int maxLines) : m_edit(richEdit), m_maxLines(maxLines) {}

// Counts characters in UTF-16 (code page 1200), the same units as the positions EM_EXSETSEL and
// EM_GETTEXTRANGE use.
LONG LogView::Length() const {
  GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, 1200};
  return static_cast<LONG>(SendMessageW(m_edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0));
}

void LogView::Append(std::wstring_view text, engine::Colour colour) {
  if (text.empty()) return;
  CHARRANGE before{};
  SendMessageW(m_edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&before));
  const LONG length = Length();
  // The reader follows the end only when nothing is selected and the caret is at or past the last
  // character.
  const bool followsEnd = before.cpMin == before.cpMax && before.cpMin >= length;

  // Redraw stays off while the selection jumps to the end and back, so the reader never sees it
  // move.
  SendMessageW(m_edit, WM_SETREDRAW, FALSE, 0);
  CHARRANGE end{length, length};
  SendMessageW(m_edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
  CHARFORMAT2W format = LogFormat(colour);
  // Formatting an empty selection at the end sets the format that the next inserted text takes.
  SendMessageW(m_edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  int breaks = 0;
  const std::wstring plain = AsParagraphs(text, breaks);
  InsertPlainAtEnd(plain);
  // Only line breaks count. A text with no break at its end adds no line, and the next append
  // continues that line.
  m_lines += breaks;

  LONG dropped = 0;
  // Example: at maxLines 20000 and m_lines 20003, the first 3 lines go.
  if (m_lines > m_maxLines) {
    dropped = DropOldestLines(m_lines - m_maxLines);
    m_lines = m_maxLines;
  }
  if (followsEnd) {
    // A range of {-1, -1} puts the caret after the last character.
    CHARRANGE atEnd{-1, -1};
    SendMessageW(m_edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&atEnd));
  } else {
    // The reader's selection shifts back by the characters removed and stops at 0. Example: {100,
    // 100} with 40 dropped becomes {60, 60}, and a selection inside the dropped text goes to 0.
    CHARRANGE kept{std::max<LONG>(0, before.cpMin - dropped), std::max<LONG>(0, before.cpMax - dropped)};
    SendMessageW(m_edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  }
  SendMessageW(m_edit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_edit, nullptr, TRUE);
  // The scroll comes after redraw is back on, so the view shows the new last line.
  if (followsEnd) SendMessageW(m_edit, WM_VSCROLL, SB_BOTTOM, 0);
}

// Inserts at the current selection, which Append has put at the end.
void LogView::InsertPlainAtEnd(std::wstring_view text) const {
  // RichEdit reads a text that begins with "{\rtf" as rich text: an opening brace goes in
  // on its own, so that a page's text always stays text.
  while (!text.empty() && text.front() == L'{') {
    SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"{"));
    text.remove_prefix(1);
  }
  if (text.empty()) return;
  // EM_REPLACESEL needs a null-terminated string, which a string_view does not guarantee.
  const std::wstring rest(text);
  SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(rest.c_str()));
}

// Example: count 2 on "ab\rcd\ref" stops at position 6, so "ab\rcd\r" goes and 6 is returned.
LONG LogView::DropOldestLines(int count) const {
  // The position just after the count-th line break, read from the start in chunks.
  LONG position = 0;
  int found = 0;
  const LONG length = Length();
  std::wstring chunk;
  while (found < count && position < length) {
    const LONG size = std::min<LONG>(4096, length - position);
    // The extra character is room for the null that EM_GETTEXTRANGE writes after the text.
    chunk.assign(static_cast<std::size_t>(size) + 1, L'\0');
    TEXTRANGEW range{{position, position + size}, chunk.data()};
    const LONG got = static_cast<LONG>(SendMessageW(m_edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    // A read that returns nothing ends the search. Whatever was counted so far is still removed.
    if (got <= 0) break;
    LONG i = 0;
    for (; i < got && found < count; ++i) {
      if (chunk[static_cast<std::size_t>(i)] == L'\r') ++found;
    }
    // Advances to just past the last break counted, or over the whole chunk when it holds too few
    // breaks.
    position += i;
  }
  CHARRANGE oldest{0, position};
  SendMessageW(m_edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&oldest));
  // Replacing the selection with an empty string deletes it. Append uses the returned length to
  // move the reader's selection.
  SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  return position;
}

void LogView::Clear() {
  // The counter is reset together with the text, so both start again from zero.
  SetWindowTextW(m_edit, L"");
  m_lines = 0;
}

}  // namespace velkor::win
