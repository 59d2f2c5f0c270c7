// SPDX-License-Identifier: MIT
#include "MainWindowForm.h"

#include <commctrl.h>
#include <richedit.h>

#include "FramePanel.h"

namespace velkor::win {

namespace {

// The window class, style and extended style that CreateWindowExW gets for one kind of control.
struct CreateStyle {
  const wchar_t* windowClass;
  DWORD style;
  DWORD exStyle;
};

// Every kind is a visible child that clips its siblings. The tab control and the frames also carry
// WS_EX_CONTROLPARENT, so the dialog keyboard's Tab chain walks into the controls placed inside
// them.
CreateStyle StyleOf(ControlKind kind) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  switch (kind) {
    case ControlKind::Tabs:
      return {WC_TABCONTROLW, kChild | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::Frame:
      return {kFramePanelClass, kChild | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::Label:
      return {WC_STATICW, kChild | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Note:
      return {WC_STATICW, kChild | SS_LEFT | SS_NOPREFIX | SS_SUNKEN, 0};
    case ControlKind::Edit:
      return {WC_EDITW, kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Password:
      return {WC_EDITW, kChild | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
    case ControlKind::Combo:
      return {WC_COMBOBOXW, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::CheckList:
      return {WC_LISTVIEWW, kChild | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
              WS_EX_CLIENTEDGE};
    case ControlKind::CheckBox:
      return {WC_BUTTONW, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::Button:
      return {WC_BUTTONW, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::RichEdit:
      // Read-only: the logs are the program's record; the user clears them with their buttons.
      return {MSFTEDIT_CLASS,
              kChild | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL,
              WS_EX_CLIENTEDGE};
  }
  // Reached only for a kind value that none of the cases above names; it yields a plain static.
  return {WC_STATICW, kChild, 0};
}

// Turns a 96-DPI design value into pixels at dpi, rounded by MulDiv: 778 at 144 DPI gives 1167.
int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

// A drop-down list's window is as tall as its open list; the closed box takes the font's height.
constexpr int kComboListHeight = 120;

// Asks GDI for any font family of that face name. The callback sets the flag and returns 0, which
// stops the enumeration at the first match. The LOGFONTW is zeroed and at most LF_FACESIZE-1
// characters are copied, so the name stays terminated.
bool FaceInstalled(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  HDC screen = GetDC(nullptr);
  bool found = false;
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

// The frame class must be registered before the table's frames are created. The items are filled,
// the z-order is set and the font for the window's DPI is applied, which also moves every control
// to its scaled place. Only then is page 0 brought to the front.
MainWindowForm::MainWindowForm(HWND window, HINSTANCE instance) : m_window(window) {
  RegisterFramePanelClass(instance);
  for (const FormEntry& entry : FormTable()) Create(entry, instance);
  FillItems();
  StackFramesBelowTheirFields();
  UseDpi(GetDpiForWindow(window));
  ShowPage(0);
}

// The parent's handle is read from m_controls, so an entry's parent must come earlier in the
// table, or it is still null. ControlId::Count marks a control placed straight on the window.
// Controls start at their 96-DPI design boxes, and Place rescales them later.
void MainWindowForm::Create(const FormEntry& entry, HINSTANCE instance) {
  const CreateStyle look = StyleOf(entry.kind);
  HWND parent = entry.parent == ControlId::Count ? m_window : m_controls[Index(entry.parent)];
  const Box& box = entry.design;
  // The combo's window height also covers its open list: a 21-pixel design box becomes 141.
  const int height = entry.kind == ControlKind::Combo ? box.height + kComboListHeight : box.height;
  const std::wstring caption(entry.caption);
  HWND control = CreateWindowExW(
      look.exStyle, look.windowClass, caption.c_str(), look.style, box.left, box.top, box.width, height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlCommand + Index(entry.id))), instance, nullptr);
  m_controls[Index(entry.id)] = control;
  if (entry.kind == ControlKind::Password) SendMessageW(control, EM_SETPASSWORDCHAR, L'*', 0);
}

void MainWindowForm::FillItems() const {
  HWND tabs = (*this)[ControlId::Tabs];
  for (std::size_t page = 0; page < kPageTitles.size(); ++page) {
    std::wstring title(kPageTitles[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    // Tab indexes follow kPageTitles, and ShowPage pairs each index with the panel at the same
    // place in kPagePanels.
    SendMessageW(tabs, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  HWND shop = (*this)[ControlId::ShopArea];
  for (std::wstring_view area : kShopAreas) {
    const std::wstring text(area);
    SendMessageW(shop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // The first shop area starts selected, so the drop-down list never opens with no choice made.
  SendMessageW(shop, CB_SETCURSEL, 0, 0);

  HWND zones = (*this)[ControlId::Zones];
  // With LVS_EX_CHECKBOXES, each zone's check box is its state for ZoneChecked and SetZoneChecked.
  ListView_SetExtendedListViewStyle(zones, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // A starting width only; Place resets the one column to the list's client width.
  column.cx = 400;
  ListView_InsertColumn(zones, 0, &column);
  for (std::size_t i = 0; i < kZones.size(); ++i) {
    std::wstring text(kZones[i]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    ListView_InsertItem(zones, &item);
  }
  // Item 0 is the current item, but nothing is chosen yet.
  ListView_SetItemState(zones, 0, LVIS_FOCUSED, LVIS_FOCUSED);

  for (ControlId log : {ControlId::ActivityLog, ControlId::AcceptedList}) {
    // A day of scanning holds far more than the default 32,767 characters.
    SendMessageW((*this)[log], EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // An undo limit of 0 keeps no undo history for the ever-growing logs.
    SendMessageW((*this)[log], EM_SETUNDOLIMIT, 0, 0);
  }
}

// Each HWND_BOTTOM call sends a control below all of its siblings. So the passes run check boxes,
// then labels, then frames, and frames end up lowest. Direct children of the tab control are left
// where they are.
void MainWindowForm::StackFramesBelowTheirFields() const {
  // Fields stand over the frames and the captions they sit in (the delay and count boxes
  // in the gaps of their check boxes' captions): check boxes go below the fields, labels
  // below those, frames to the very bottom.
  for (ControlKind kind : {ControlKind::CheckBox, ControlKind::Label, ControlKind::Frame}) {
    for (const FormEntry& entry : FormTable()) {
      if (entry.kind != kind || entry.parent == ControlId::Tabs) continue;
      SetWindowPos((*this)[entry.id], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

// A linear search of the table; the first entry with the name wins.
HWND MainWindowForm::Find(std::wstring_view name) const {
  for (const FormEntry& entry : FormTable()) {
    if (entry.name == name) return (*this)[entry.id];
  }
  return nullptr;
}

// Example: 1003 gives index 3. Anything below 1000, or at or past 1000 plus kControlCount, gives
// nullopt.
std::optional<ControlId> MainWindowForm::IdOfCommand(int command) const {
  const int index = command - kFirstControlCommand;
  if (index < 0 || index >= static_cast<int>(kControlCount)) return std::nullopt;
  return static_cast<ControlId>(index);
}

// The client size is brought back to 96-DPI units, so the layout rules always work at design size:
// 1167 at 144 DPI becomes 778. Place then scales the result back to pixels.
void MainWindowForm::Layout(int clientWidth, int clientHeight, UINT dpi) {
  m_dpi = dpi;
  ApplyMainWindowLayout(m_geometry, MulDiv(clientWidth, 96, static_cast<int>(dpi)),
                        MulDiv(clientHeight, 96, static_cast<int>(dpi)));
  Place();
}

// The list column is sized after the list itself has been moved, so it spans the list's new client
// width.
void MainWindowForm::Place() const {
  for (const FormEntry& entry : FormTable()) {
    const Box& box = m_geometry[Index(entry.id)];
    const int height = entry.kind == ControlKind::Combo ? box.height + kComboListHeight : box.height;
    SetWindowPos((*this)[entry.id], nullptr, Scale(box.left, m_dpi), Scale(box.top, m_dpi), Scale(box.width, m_dpi),
                 Scale(height, m_dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HWND zones = (*this)[ControlId::Zones];
  RECT inside;
  GetClientRect(zones, &inside);
  ListView_SetColumnWidth(zones, 0, inside.right);
}

void MainWindowForm::UseDpi(UINT dpi) {
  // A DPI of 0 falls back to 96.
  m_dpi = dpi == 0 ? 96 : dpi;
  // The fixed places were drawn for 宋体 at 9 points, whose Latin letters and spaces are half
  // as wide as a Chinese character.
  LOGFONTW face{};
  if (FaceInstalled(L"宋体")) {
    wcscpy(face.lfFaceName, L"宋体");
  } else if (FaceInstalled(L"SimSun")) {
    wcscpy(face.lfFaceName, L"SimSun");
  } else {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, m_dpi);
    face = metrics.lfMessageFont;
  }
  // A negative height asks for a character height in pixels: 9 points is -12 at 96 DPI and -18 at
  // 144 DPI.
  face.lfHeight = -MulDiv(9, static_cast<int>(m_dpi), 72);
  face.lfWidth = 0;
  face.lfCharSet = DEFAULT_CHARSET;
  m_font.reset(CreateFontIndirectW(&face));
  for (const FormEntry& entry : FormTable()) {
    if (entry.kind == ControlKind::RichEdit) continue;  // the logs carry their own format
    // FALSE skips the redraw here; the Place call below moves and repaints the controls.
    SendMessageW((*this)[entry.id], WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);
  }
  Place();
}

// The panels are shown and hidden here directly, not left to the tab's selection notice. A page
// outside 0..3 hides every panel.
void MainWindowForm::ShowPage(int page) {
  SendMessageW((*this)[ControlId::Tabs], TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  for (std::size_t i = 0; i < kPagePanels.size(); ++i) {
    ShowWindow((*this)[kPagePanels[i]], static_cast<int>(i) == page ? SW_SHOW : SW_HIDE);
  }
}

int MainWindowForm::currentPage() const {
  // TCM_GETCURSEL gives -1 when no tab is selected.
  return static_cast<int>(SendMessageW((*this)[ControlId::Tabs], TCM_GETCURSEL, 0, 0));
}

std::wstring MainWindowForm::Text(ControlId id) const {
  HWND control = (*this)[id];
  const int length = GetWindowTextLengthW(control);
  // The buffer has one extra character for the terminator. It is then cut to the count actually
  // copied, so a failure or an empty control gives an empty string.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void MainWindowForm::SetText(ControlId id, std::wstring_view text) const {
  const std::wstring copy(text);
  SetWindowTextW((*this)[id], copy.c_str());
}

// An indeterminate check box counts as not checked.
bool MainWindowForm::Checked(ControlId id) const { return SendMessageW((*this)[id], BM_GETCHECK, 0, 0) == BST_CHECKED; }

void MainWindowForm::SetChecked(ControlId id, bool checked) const {
  SendMessageW((*this)[id], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool MainWindowForm::ZoneChecked(int item) const {
  // Any non-zero check state counts as checked.
  return ListView_GetCheckState((*this)[ControlId::Zones], item) != 0;
}

void MainWindowForm::SetZoneChecked(int item, bool checked) const {
  ListView_SetCheckState((*this)[ControlId::Zones], item, checked ? TRUE : FALSE);
}

}  // namespace velkor::win
