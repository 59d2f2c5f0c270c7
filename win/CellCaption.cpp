// SPDX-License-Identifier: MIT
#include "CellCaption.h"

#include <commctrl.h>

#include <string>

namespace velkor::win {
namespace {

constexpr UINT_PTR kSubclassId = 0x43454C4C;  // "CELL"

std::wstring WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

int WidthIn(HDC dc, std::wstring_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The background and text colour the parent gives its statics (and check boxes), as the
// controls themselves ask for them.
HBRUSH PrepareColours(HWND control, HDC dc) {
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(control), WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
  if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  return brush;
}

// Draws the runs from left, on a line starting at top; returns the right edge of the last.
int DrawRuns(HDC dc, std::wstring_view caption, int left, int top) {
  int right = left;
  for (const CaptionRun& run : CellAlignedRuns(dc, caption)) {
    TextOutW(dc, left + run.left, top, run.text.data(), static_cast<int>(run.text.size()));
    right = left + run.left + WidthIn(dc, run.text);
  }
  return right;
}

void PaintLabel(HWND label, HDC dc) {
  RECT client;
  GetClientRect(label, &client);
  const int saved = SaveDC(dc);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  FillRect(dc, &client, PrepareColours(label, dc));
  // SS_LEFT: the text on the top line, from the left edge.
  DrawRuns(dc, WindowText(label), 0, 0);
  RestoreDC(dc, saved);
}

void PaintCheckBox(HWND box, HDC dc) {
  // The box, its state and the background as the control draws them; then the text's part
  // is covered and the runs drawn in their cells. The control puts its text half a "0"
  // right of the 13-pixel box (at 96 DPI) and centres it on the line.
  DefSubclassProc(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  RECT client;
  GetClientRect(box, &client);
  const int saved = SaveDC(dc);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
  const int dpi = static_cast<int>(GetDpiForWindow(box));
  const int textLeft = 12 * (dpi > 0 ? dpi : 96) / 96 + 1 + WidthIn(dc, L"0") / 2;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int top = (client.bottom - metrics.tmHeight) / 2;
  // From one pixel left of the text: the control's focus frame goes there too.
  RECT text = {textLeft - 1, client.top, client.right, client.bottom};
  FillRect(dc, &text, PrepareColours(box, dc));
  const int right = DrawRuns(dc, WindowText(box), textLeft, top);
  const auto uiState = static_cast<UINT>(SendMessageW(box, WM_QUERYUISTATE, 0, 0));
  if (GetFocus() == box && (uiState & UISF_HIDEFOCUS) == 0) {
    RECT focus = {textLeft - 1, top, right + 1, top + metrics.tmHeight};
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(dc, &focus);
  }
  RestoreDC(dc, saved);
}

bool IsCheckBox(HWND control) {
  wchar_t name[16] = {};
  GetClassNameW(control, name, 16);
  return CompareStringOrdinal(name, -1, WC_BUTTONW, -1, TRUE) == CSTR_EQUAL;
}

LRESULT CALLBACK CaptionProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR checkBox) {
  const auto paint = [&](HDC dc) {
    if (checkBox != 0) {
      PaintCheckBox(control, dc);
    } else {
      PaintLabel(control, dc);
    }
  };
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(control, &ps);
      paint(dc);
      EndPaint(control, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      if (checkBox == 0) return 1;  // the label's paint fills its background itself
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(control, CaptionProc, kSubclassId);
      break;
    // The check box draws itself at once (its whole caption in one line) when its state
    // changes: what it draws then is drawn over again in cells. (Hovering repaints through
    // WM_PAINT already; repainting on every mouse move would keep the thread's timers waiting.)
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case BM_CLICK: {
      const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
      InvalidateRect(control, nullptr, FALSE);
      return result;
    }
    default:
      break;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

std::vector<CaptionRun> CellAlignedRuns(HDC dc, std::wstring_view caption) {
  return CellAlignedRuns(caption, [dc](std::wstring_view text) { return WidthIn(dc, text); });
}

void DrawCaptionInCells(HWND labelOrCheckBox) {
  SetWindowSubclass(labelOrCheckBox, CaptionProc, kSubclassId, IsCheckBox(labelOrCheckBox) ? 1 : 0);
  InvalidateRect(labelOrCheckBox, nullptr, TRUE);
}

}  // namespace velkor::win
