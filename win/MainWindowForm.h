// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "FormLayout.h"
#include "FormTable.h"
#include "OwnedHandles.h"

namespace velkor::win {

// The controls of the main window (FormTable) as child windows, placed by the layout
// rules and scaled from 96 DPI to the window's DPI. Child windows go with their parent;
// the form owns the font they share.
class MainWindowForm {
 public:
  // The first command identifier; a control's is this plus its index in the table.
  static constexpr int kFirstControlCommand = 1000;

  // Builds every control on window (which has its client area ready), page 0 in front.
  MainWindowForm(HWND window, HINSTANCE instance);
  MainWindowForm(const MainWindowForm&) = delete;
  MainWindowForm& operator=(const MainWindowForm&) = delete;

  [[nodiscard]] HWND operator[](ControlId id) const { return m_controls[Index(id)]; }
  // A control by its Chinese name; null for a name the form does not have.
  [[nodiscard]] HWND Find(std::wstring_view name) const;
  // The control a command identifier belongs to.
  [[nodiscard]] std::optional<ControlId> IdOfCommand(int command) const;

  // The size-change rules for a client area of clientWidth × clientHeight pixels at dpi.
  void Layout(int clientWidth, int clientHeight, UINT dpi);
  // The geometry the rules keep, at 96 DPI.
  [[nodiscard]] const FormGeometry& geometry() const { return m_geometry; }
  // The controls' font for dpi (宋体 9 points where installed, else the system's message font).
  void UseDpi(UINT dpi);
  [[nodiscard]] UINT dpi() const { return m_dpi; }

  // Brings a page (0..3) of the tab control to the front, with its panel.
  void ShowPage(int page);
  [[nodiscard]] int currentPage() const;

  // Text of a control; and setting it.
  [[nodiscard]] std::wstring Text(ControlId id) const;
  void SetText(ControlId id, std::wstring_view text) const;
  [[nodiscard]] bool Checked(ControlId id) const;
  void SetChecked(ControlId id, bool checked) const;
  // 选择列表框_收货区's items.
  [[nodiscard]] bool ZoneChecked(int item) const;
  void SetZoneChecked(int item, bool checked) const;

 private:
  void Create(const FormEntry& entry, HINSTANCE instance);
  void FillItems() const;
  void StackFramesBelowTheirFields() const;
  void Place() const;

  HWND m_window;
  std::array<HWND, kControlCount> m_controls{};
  FormGeometry m_geometry = DesignGeometry();
  UINT m_dpi = 96;
  OwnedFont m_font;
};

}  // namespace velkor::win
