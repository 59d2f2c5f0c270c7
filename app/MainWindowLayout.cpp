// SPDX-License-Identifier: MIT
#include "MainWindowLayout.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "MainWindowForm.h"
#include "WebViewHost.h"

namespace velkor::app {

namespace {

// Each helper changes one coordinate and keeps the other three as the widget currently has them.
void SetWidth(QWidget* w, int width) { w->resize(width, w->height()); }
void SetHeight(QWidget* w, int height) { w->resize(w->width(), height); }
void SetTop(QWidget* w, int top) { w->move(w->x(), top); }
void SetLeft(QWidget* w, int left) { w->move(left, w->y()); }

}  // namespace

void ApplyMainWindowLayout(const MainWindowForm& f, int W, int H) {
  QTabWidget* tabs = f.tabs;
  QGroupBox* panel1 = f.pagePanels[0];
  QGroupBox* webPanel = f.pagePanels[3];

  // With the tab control at (2, 8), a 778 × 564 client gives 774 × 554: a margin of 2 on each side
  // and at the bottom.
  tabs->resize(W - 2 * tabs->x(), H - tabs->y() - tabs->x());

  // W − 2.1 × left − 2 cut towards zero, in tenths so that no rounding of 2.1 creeps in.
  panel1->resize((10 * W - 21 * panel1->x() - 20) / 10, H - panel1->y() - panel1->x() - 10);

  // Only the sizes are copied; each other panel keeps its own corner.
  for (int i = 1; i < 4; ++i) {
    SetWidth(f.pagePanels[i], panel1->width());
    SetHeight(f.pagePanels[i], panel1->height());
  }

  SetWidth(f.accountFrame, panel1->width() - f.accountFrame->x() - 5);
  SetTop(f.accountFrame, panel1->y() - 20);
  SetHeight(f.accountFrame, f.countFrame->y() - 10);

  SetHeight(f.countFrame, f.optionsFrame->y() - 120);
  SetHeight(f.optionsFrame, f.blacklistFrame->y() - 210);  // before the blacklist frame moves
  SetTop(f.blacklistFrame, f.clearAcceptedButton->y() + 320);
  SetHeight(f.blacklistFrame, panel1->height() - f.clearAcceptedButton->y() - 370);

  SetTop(f.saveButton, panel1->height() - 40);

  // For a panel width of 765, accountFrame is 765 − 4 − 5 = 756 wide, so the logs and button
  // frames become 750.
  const int logWidth = f.accountFrame->width() - 6;
  SetWidth(f.workButtonsFrame, logWidth);
  SetWidth(f.activityLog, logWidth);
  SetWidth(f.acceptedButtonsFrame, logWidth);
  SetWidth(f.acceptedList, logWidth);

  // With the button frame at top 11 and 73 high, H = 564 gives 564 − 73 − 11 − 60 = 420.
  SetHeight(f.activityLog, H - f.workButtonsFrame->height() - f.workButtonsFrame->y() - 60);
  SetHeight(f.acceptedList, f.activityLog->height());

  SetWidth(f.countFrame, f.accountFrame->width());
  SetWidth(f.optionsFrame, f.accountFrame->width());
  SetWidth(f.blacklistFrame, f.accountFrame->width());

  f.webView->resize(webPanel->width() - 5, webPanel->height() - 65);

  // The web view is 65 px shorter than the panel, so if that resize holds, the button height comes
  // to 65 − 20 = 45.
  SetTop(f.openInsideButton, webPanel->height() - f.webView->y() - 40);
  SetHeight(f.openInsideButton, webPanel->height() - f.webView->height() - 20);
  SetTop(f.openOutsideButton, f.openInsideButton->y());
  SetHeight(f.openOutsideButton, f.openInsideButton->height());
  SetLeft(f.openInsideButton, webPanel->x() + 100);
  // With the panel at x 5: inside at 105 and outside at 105 − 80 − 10 = 15, which puts outside to
  // the left.
  SetLeft(f.openOutsideButton, f.openInsideButton->x() - f.openInsideButton->width() - 10);
}

}  // namespace velkor::app
