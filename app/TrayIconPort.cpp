// SPDX-License-Identifier: MIT
#include "TrayIconPort.h"

#include "tray/TrayIcon.h"

namespace velkor::app {

// Each call passes its arguments unchanged to the matching TrayIcon method. The port only narrows
// the icon to what the window needs.
void TrayIconPort::Flash(int flashes) { m_icon.FlashForWonTask(flashes); }

void TrayIconPort::ShowBalloon(const QString& title, const QString& text, int iconKind, int displayMs,
                               bool autoHide) {
  m_icon.ShowTrayBalloon(title, text, iconKind, displayMs, autoHide);
}

void TrayIconPort::Remove() { m_icon.RemoveTrayIcon(); }

}  // namespace velkor::app
