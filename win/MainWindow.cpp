// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include <commctrl.h>

#include <utility>

#include "FatalErrorHandler.h"
#include "KeyboardNavigation.h"
#include "MessageBoxes.h"
#include "ResourceIds.h"
#include "WideText.h"
#include "settings/SettingsFile.h"

namespace velkor::win {

namespace {

// Returns true when the class already exists, so later windows reuse the first registration.
bool RegisterMainWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, MainWindow::kClassName, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = MainWindow::kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

// MulDiv rounds to the nearest pixel. Example: 770 at 144 DPI gives 1155.
int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

}  // namespace

// Passing this as the create parameter lets Procedure bind the window to this object. If
// CreateWindowExW fails, the constructor returns with the form, logs, queue and binding still
// null.
MainWindow::MainWindow(HINSTANCE instance, MainWindowConfig config, engine::LiveSettings& live,
                       settings::PasswordStore& passwords, MessageBoxes& boxes)
    : m_config(std::move(config)), m_live(live), m_passwords(passwords), m_boxes(boxes) {
  RegisterMainWindowClass(instance, &MainWindow::Procedure);
  m_window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kDesignLeft, kDesignTop,
                             kDesignWidth, kDesignHeight, nullptr, nullptr, instance, this);
  if (m_window == nullptr) return;
  // GetDpiForWindow returns 0 on failure. m_dpi then keeps its earlier value.
  if (const UINT screenDpi = GetDpiForWindow(m_window); screenDpi != 0) m_dpi = screenDpi;
  LoadIcons(instance);
  BuildMenu();
  // The form comes first: the log views wrap two of its RichEdit handles, and the binding works on
  // its controls.
  m_form = std::make_unique<MainWindowForm>(m_window, instance);
  m_activityLog = std::make_unique<LogView>((*m_form)[ControlId::ActivityLog]);
  m_acceptedList = std::make_unique<LogView>((*m_form)[ControlId::AcceptedList]);
  // Queued work arrives as kQueueMessage, and Handle runs it on this window's thread.
  m_queue = std::make_unique<WindowThreadQueue>(m_window, kQueueMessage);
  m_binding = std::make_unique<SettingsBinding>(*m_form, m_live);

  // The design size at the DPI of the screen the window opens on.
  const UINT windowDpi = dpi();
  // The window was created at the unscaled design size. This SetWindowPos scales it, and its
  // WM_SIZE lays the form out, since the form exists by now.
  SetWindowPos(m_window, nullptr, kDesignLeft, kDesignTop, Scale(kDesignWidth, windowDpi),
               Scale(kDesignHeight, windowDpi), SWP_NOZORDER | SWP_NOACTIVATE);
  // Lays out again, which also covers the case where the size did not change and no WM_SIZE came.
  LayOut();
  // The loaded settings reach the controls only after they have their places.
  m_binding->Show(settings::LoadSettings(m_config.settingsFile, m_passwords));
  CheckMenuItem(m_toolsMenu, kMenuAdaptivePacing, m_binding->adaptivePacing() ? MF_CHECKED : MF_UNCHECKED);
  // From here on a fatal error box is owned by this window.
  SetFatalErrorOwner(m_window);
}

// The owner is cleared first so that no error box refers to a window being destroyed. The window
// is destroyed only if it still exists.
MainWindow::~MainWindow() {
  SetFatalErrorOwner(nullptr);
  if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
}

// Icons are loaded at the window's DPI, and the two members keep them alive while the window shows
// them.
void MainWindow::LoadIcons(HINSTANCE instance) {
  const UINT windowDpi = dpi();
  m_bigIcon.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(VELKOR_IDI_PROGRAM), IMAGE_ICON,
                                                GetSystemMetricsForDpi(SM_CXICON, windowDpi),
                                                GetSystemMetricsForDpi(SM_CYICON, windowDpi), 0)));
  m_smallIcon.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(VELKOR_IDI_PROGRAM), IMAGE_ICON,
                                                  GetSystemMetricsForDpi(SM_CXSMICON, windowDpi),
                                                  GetSystemMetricsForDpi(SM_CYSMICON, windowDpi), 0)));
  SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
  SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));
}

void MainWindow::BuildMenu() {
  HMENU bar = CreateMenu();
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kMenuHelp, L"使用帮助");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"帮助");

  HMENU about = CreatePopupMenu();
  // An item without a configured target is left out rather than shown dead.
  if (!m_config.about.contact.empty()) AppendMenuW(about, MF_STRING, kMenuContact, L"联系QQ");
  if (!m_config.about.mail.empty()) AppendMenuW(about, MF_STRING, kMenuMail, L"发邮件");
  if (!m_config.about.homePage.empty()) AppendMenuW(about, MF_STRING, kMenuHomePage, L"作者网站");
  // The separator appears only when at least one link item was added.
  if (GetMenuItemCount(about) > 0) AppendMenuW(about, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(about, MF_STRING, kMenuAboutProgram, L"关于本程序…");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(about), L"关于");

  // After the two menus of the design, so that theirs keep their places.
  m_toolsMenu = CreatePopupMenu();
  AppendMenuW(m_toolsMenu, MF_STRING, kMenuAdaptivePacing, L"自适应刷新");
  AppendMenuW(m_toolsMenu, MF_STRING, kMenuNotifySettings, L"通知设置...");
  AppendMenuW(m_toolsMenu, MF_STRING, kMenuNetworkSettings, L"网络设置...");
  AppendMenuW(m_toolsMenu, MF_STRING, kMenuStatistics, L"运行统计");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_toolsMenu), L"工具");
  // The window destroys its menu bar, and the bar its pop-ups.
  SetMenu(m_window, bar);
}

// The log pointers and lambdas refer to this object, so the targets must not be used after the
// window object is gone.
EventTargets MainWindow::Targets(std::function<void()> announceWin) {
  EventTargets targets;
  targets.activityLog = m_activityLog.get();
  targets.acceptedList = m_acceptedList.get();
  targets.showStartButton = [this](const StartButtonLook& look) { ShowStartButton(look); };
  targets.showGrabbedCount = [this](int count) { ShowGrabbedCount(count); };
  targets.showMessage = [this](const std::wstring& title, const std::wstring& text) {
    m_boxes.Show(nullptr, title, text);
  };
  targets.announceWin = std::move(announceWin);
  return targets;
}

// Returns false until the form exists, so messages during creation go straight to dispatch.
bool MainWindow::PreTranslate(const MSG& message) const {
  return m_form != nullptr && HandleNavigationKey(message, m_window, *m_form);
}

// Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no pointer yet and go to
// DefWindowProcW. Setting m_window here lets Handle use it before CreateWindowExW returns.
LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<MainWindow*>(create->lpCreateParams)->m_window = window;
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The filter sees every message first. When it returns true, its result is returned and nothing
  // else runs.
  if (hooks.messageFilter) {
    LRESULT result = 0;
    if (hooks.messageFilter(message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case kQueueMessage:
      if (m_queue) m_queue->RunQueued();
      return 0;
    case WM_COMMAND:
      // An lParam of 0 marks a menu command. Otherwise lParam holds the handle of the control that
      // sent the notification.
      if (lParam == 0) {
        OnMenuCommand(LOWORD(wParam));
      } else {
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      }
      return 0;
    case WM_NOTIFY:
      // Notifications from controls in the frames arrive here through FramePanelProc's forwarding.
      OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_SIZE:
      // A minimised window has no client area; the pass after restoring lays everything out again.
      if (wParam != SIZE_MINIMIZED) LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // The user cannot shrink the window below the design size at the current DPI.
      limits->ptMinTrackSize = {Scale(kDesignWidth, dpi()), Scale(kDesignHeight, dpi())};
      return 0;
    }
    case WM_DPICHANGED:
      // HIWORD(wParam) is the new vertical DPI, and lParam points to the rectangle the system
      // suggests.
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_TIMER:
      // Only ids registered by StartTimerCall are handled. Any other timer goes on to
      // DefWindowProcW.
      if (const auto call = m_timerCalls.find(wParam); call != m_timerCalls.end()) {
        const std::function<void()> copy = call->second;  // the call may stop its own timer
        copy();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // A window that is not a dialog keeps no focus of its own: the control the user left
      // gets the keyboard back when the window is active again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Remembers the focused child when the window loses activation.
        if (HWND focus = GetFocus(); focus != nullptr && IsChild(m_window, focus)) m_lastFocus = focus;
      } else if (m_lastFocus != nullptr && IsWindow(m_lastFocus) && IsWindowVisible(m_lastFocus)) {
        SetFocus(m_lastFocus);
        // Returning here skips DefWindowProcW, which would otherwise move the focus itself.
        return 0;
      }
      break;
    case WM_CLOSE:
      // With a hook, closing is left to it. Without one, the window is destroyed at once and
      // WM_DESTROY ends the loop.
      if (hooks.closeRequested) {
        hooks.closeRequested();
      } else {
        DestroyWindow(m_window);
      }
      return 0;
    case WM_DESTROY:
      SetFatalErrorOwner(nullptr);
      // The message loop ends with status 0.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(m_window, message, wParam, lParam);
}

void MainWindow::LayOut() {
  // WM_SIZE during CreateWindowExW comes before the form exists and is ignored.
  if (!m_form) return;
  RECT client;
  GetClientRect(m_window, &client);
  // Passes the client size in screen pixels together with the current DPI.
  m_form->Layout(client.right, client.bottom, dpi());
}

// A DPI of 0 falls back to 96. The form learns the new DPI before the move, so the WM_SIZE from
// SetWindowPos already lays out at the new DPI.
void MainWindow::OnDpiChanged(UINT newDpi, const RECT& suggested) {
  m_dpi = newDpi == 0 ? 96 : newDpi;
  if (m_form) m_form->UseDpi(m_dpi);
  SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

void MainWindow::OnCommand(int command, int notification, HWND) {
  if (!m_form) return;
  // Command ids that belong to no control in the form are ignored.
  const std::optional<ControlId> id = m_form->IdOfCommand(command);
  if (!id) return;
  // The settings binding sees each command first. When it takes one, nothing below runs.
  if (m_binding && m_binding->OnCommand(*id, notification)) return;
  if (*id == ControlId::GrabbedCount && notification == EN_CHANGE) {
    // Only the user's typing is an edit; the engine's own count is not sent back to it.
    if (!m_showingGrabbedCount && hooks.grabbedCountEdited) {
      hooks.grabbedCountEdited(GbkFromWide(m_form->Text(ControlId::GrabbedCount)));
    }
    return;
  }
  // The rest of the commands act only on button clicks.
  if (notification != BN_CLICKED) return;
  switch (*id) {
    case ControlId::StartButton:
      if (hooks.startClicked) hooks.startClicked();
      break;
    case ControlId::ClearLogButton:
      m_activityLog->Clear();
      break;
    case ControlId::ClearAcceptedButton:
      m_acceptedList->Clear();
      break;
    case ControlId::SaveButton:
      SaveSettingsClicked();
      break;
    case ControlId::ChooseSoundButton:
      ChooseSoundFileClicked();
      break;
    case ControlId::OpenInsideButton:
      OpenInsideClicked();
      break;
    case ControlId::OpenOutsideButton:
      OpenOutsideClicked();
      break;
    default:
      break;
  }
}

void MainWindow::OnNotify(const NMHDR& header) {
  if (!m_form) return;
  if (header.hwndFrom == (*m_form)[ControlId::Tabs] && header.code == TCN_SELCHANGE) {
    // After TCN_SELCHANGE, currentPage already names the newly chosen page.
    m_form->ShowPage(m_form->currentPage());
  } else if (header.hwndFrom == (*m_form)[ControlId::Zones] && header.code == LVN_ITEMCHANGED && m_binding) {
    // NMLISTVIEW begins with an NMHDR, so the header of an LVN_ITEMCHANGED notification is the
    // start of the full structure.
    m_binding->OnZonesChanged(reinterpret_cast<const NMLISTVIEW&>(header));
  }
}

void MainWindow::AppendNotice(std::wstring_view line) { m_activityLog->Append(line, engine::Colour::Notice); }

// Needs the form, so this is only valid after a successful construction.
void MainWindow::ShowStartButton(const StartButtonLook& look) {
  HWND button = (*m_form)[ControlId::StartButton];
  SetWindowTextW(button, look.caption.c_str());
  EnableWindow(button, look.enabled ? TRUE : FALSE);
}

void MainWindow::ShowGrabbedCount(int count) {
  m_showingGrabbedCount = true;
  m_form->SetText(ControlId::GrabbedCount, std::to_wstring(count));
  m_showingGrabbedCount = false;
}

void MainWindow::RestoreFromTray() {
  // SW_RESTORE brings back a minimised window, and SW_SHOW brings back a hidden one.
  ShowWindow(m_window, SW_RESTORE);
  ShowWindow(m_window, SW_SHOW);
  SetForegroundWindow(m_window);
}

void MainWindow::MinimiseFromTray() { ShowWindow(m_window, SW_MINIMIZE); }

// A call under an id already in use replaces the old one, and SetTimer restarts that timer.
void MainWindow::StartTimerCall(UINT_PTR id, UINT ms, std::function<void()> call) {
  m_timerCalls[id] = std::move(call);
  SetTimer(m_window, id, ms, nullptr);
}

// A WM_TIMER already queued for this id then finds no call and falls to DefWindowProcW.
void MainWindow::StopTimerCall(UINT_PTR id) {
  KillTimer(m_window, id);
  m_timerCalls.erase(id);
}

}  // namespace velkor::win
