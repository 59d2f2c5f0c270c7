// SPDX-License-Identifier: MIT
#include "win/dialogs/StatisticsWindow.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>

#include "win/dialogs/DialogControlIds.h"
#include "win/dialogs/StatisticsFigures.h"
#include "win/dialogs/StatisticsPlot.h"

namespace velkor::win {
namespace {

// The window class, registered once per process by RegisterOnce.
constexpr wchar_t kClassName[] = L"VelkorStatisticsWindow";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;

// Layout in pixels. Each group is tall enough for 7 rows, the count of the largest group, group 0.
// The plot starts at 8 + 182 + 10 = 200.
constexpr int kMargin = 10;
constexpr int kGroupWidth = 208;
constexpr int kGroupGap = 6;
constexpr int kRowHeight = 22;
constexpr int kGroupTop = 8;
constexpr int kGroupHeight = 28 + 7 * kRowHeight;
constexpr int kPlotTop = kGroupTop + kGroupHeight + 10;

// Lets unique_ptr own an HFONT and delete it with DeleteObject.
struct FontDeleter {
  void operator()(HFONT font) const noexcept {
    if (font != nullptr) DeleteObject(font);
  }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The system's message font, made bold and larger by `scale` as asked.
OwnedFont MessageFont(bool bold, double scale) {
  // Uses the system message font, or the stock GUI font when the metrics cannot be read.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  }
  // A negative height, which means character height, stays negative. For example, -12 times 1.4
  // gives -16.8, truncated to -16.
  font.lfHeight = static_cast<LONG>(font.lfHeight * scale);
  if (bold) font.lfWeight = FW_BOLD;
  return OwnedFont(CreateFontIndirectW(&font));
}

bool RegisterOnce(WNDPROC procedure) {
  // The static is initialised only once, so later calls return the first result, failure included,
  // whatever procedure they pass.
  static const ATOM atom = [procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  return atom != 0;
}

}  // namespace

// Fonts are created with the object and freed with it. `values` holds one label per figure, and
// `plot` starts from an empty snapshot until the first refresh.
struct StatisticsWindow::Impl {
  SnapshotProvider provider;
  HWND owner = nullptr;
  HWND window = nullptr;
  OwnedFont font = MessageFont(false, 1.0);
  OwnedFont valueFont = MessageFont(true, 1.0);
  OwnedFont wonFont = MessageFont(true, 1.4);
  std::array<HWND, kStatisticsFigures.size()> values{};
  HWND wonValue = nullptr;
  PlotData plot = MakePlot({});

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Places a child at pixel coordinates given as a RECT, passing the id through the HMENU
  // argument.
  HWND Child(const wchar_t* windowClass, const std::wstring& text, DWORD style, RECT place, int id, HFONT with) {
    HWND child = CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(with), FALSE);
    return child;
  }

  void Build() {
    // The four group boxes sit side by side, each 214 px to the right of the one before.
    for (std::size_t g = 0; g < kStatisticsGroups.size(); ++g) {
      const int left = kMargin + static_cast<int>(g) * (kGroupWidth + kGroupGap);
      Child(L"BUTTON", std::wstring(kStatisticsGroups[g]), BS_GROUPBOX,
            {left, kGroupTop, left + kGroupWidth, kGroupTop + kGroupHeight}, -1, font.get());
    }
    std::array<int, kStatisticsGroups.size()> rows{};
    for (std::size_t i = 0; i < kStatisticsFigures.size(); ++i) {
      const StatisticsFigure& figure = kStatisticsFigures[i];
      const int left = kMargin + figure.group * (kGroupWidth + kGroupGap);
      // rows counts the figures already placed in each group. For example, the third figure of
      // group 1 has top 8 + 22 + 2 × 22 = 74.
      const int top = kGroupTop + 22 + rows[static_cast<std::size_t>(figure.group)]++ * kRowHeight;
      Child(L"STATIC", std::wstring(figure.caption), SS_LEFT | SS_NOPREFIX, {left + 10, top, left + 110, top + 18}, -1,
            font.get());
      // The won value is drawn in the larger bold font and raised 3 px to make room for its
      // height.
      const bool won = figure.name == "won";
      values[i] = Child(L"STATIC", L"", SS_RIGHT | SS_NOPREFIX,
                        {left + 110, top - (won ? 3 : 0), left + kGroupWidth - 10, top + 18},
                        dialog_ids::kFirstStatisticsFigure + static_cast<int>(i), won ? wonFont.get() : valueFont.get());
      if (won) wonValue = values[i];
    }
  }

  // Clamps the corners, so a tiny client area gives an empty rectangle instead of an inverted one.
  RECT PlotArea() const {
    RECT client{};
    GetClientRect(window, &client);
    return {kMargin, kPlotTop, std::max<LONG>(kMargin, client.right - kMargin),
            std::max<LONG>(kPlotTop, client.bottom - kMargin)};
  }

  void Refresh() {
    // Without a provider, the figures and the plot keep their initial state.
    if (!provider) return;
    const statistics::Snapshot snapshot = provider();
    const auto texts = FigureTexts(snapshot);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      wchar_t shown[128]{};
      GetWindowTextW(values[i], shown, 128);
      // Only a change is drawn again, so the figures do not flicker every second.
      if (texts[i] != shown) SetWindowTextW(values[i], texts[i].c_str());
    }
    // Rebuilds the plot on every refresh but invalidates only its area, without erasing, since
    // Paint fills the whole area itself.
    plot = MakePlot(snapshot);
    const RECT area = PlotArea();
    InvalidateRect(window, &area, FALSE);
  }

  // Drawn off screen and copied at once, so the plot does not flicker as it is redrawn.
  void Paint() {
    // BeginPaint and EndPaint run even when the area is empty, so the invalid region is still
    // validated.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT area = PlotArea();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
      HDC memory = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
      HGDIOBJ old = SelectObject(memory, bitmap);
      const RECT local{0, 0, width, height};
      // Paints the background white here because the invalidations ask for no erase.
      FillRect(memory, &local, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      DrawPlot(memory, local, plot, font.get());
      BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(bitmap);
      DeleteDC(memory);
    }
    EndPaint(window, &paint);
  }
};

// WM_NCCREATE stores the Impl pointer passed as CreateWindowExW's last argument. Messages that
// arrive before it go straight to DefWindowProcW.
LRESULT CALLBACK StatisticsWindow::Impl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_SHOWWINDOW:
      // Read once a second while shown, not at all while hidden.
      if (wParam) {
        SetTimer(window, kRefreshTimer, kRefreshMs, nullptr);
      } else {
        KillTimer(window, kRefreshTimer);
      }
      break;
    case WM_TIMER:
      // Other timer ids fall through to DefWindowProcW.
      if (wParam == kRefreshTimer) {
        impl->Refresh();
        return 0;
      }
      break;
    case WM_PAINT:
      impl->Paint();
      return 0;
    case WM_SIZE: {
      const RECT area = impl->PlotArea();
      // Only the plot depends on the size; the group boxes keep fixed positions.
      InvalidateRect(window, &area, FALSE);
      break;
    }
    case WM_CTLCOLORSTATIC:
      // The won count is what the user looks for first.
      if (reinterpret_cast<HWND>(lParam) == impl->wonValue) {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kWinsColour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_CLOSE:
      // Closed by the user it is only hidden: opening it again shows the same window.
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kRefreshTimer);
      // Clears the pointer so later messages skip the Impl. Setting window to null keeps the
      // destructor from destroying the window a second time.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      impl->window = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// If registration or creation fails, window stays null and Open does nothing.
StatisticsWindow::StatisticsWindow(HWND owner, SnapshotProvider provider) : m_impl(std::make_unique<Impl>()) {
  m_impl->provider = std::move(provider);
  m_impl->owner = owner;
  if (!RegisterOnce(&Impl::Procedure)) return;
  // A window of its own, not owned: it neither stays above the main window nor hides with it.
  m_impl->window = CreateWindowExW(0, kClassName, L"运行统计", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 900, 640, nullptr, nullptr, GetModuleHandleW(nullptr), m_impl.get());
  // The children are built only once the window exists, since they need it as their parent.
  if (m_impl->window != nullptr) m_impl->Build();
}

// Destroys the window only if it still exists, which also stops its timer.
StatisticsWindow::~StatisticsWindow() {
  if (m_impl->window != nullptr) DestroyWindow(m_impl->window);
}

// Restores the window if minimised, otherwise shows it, then brings it forward. Refreshes right
// away instead of waiting up to a second for the timer.
void StatisticsWindow::Open() {
  HWND window = m_impl->window;
  if (window == nullptr) return;
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
  } else {
    ShowWindow(window, SW_SHOW);
  }
  SetForegroundWindow(window);
  m_impl->Refresh();
}

HWND StatisticsWindow::handle() const { return m_impl->window; }

}  // namespace velkor::win
