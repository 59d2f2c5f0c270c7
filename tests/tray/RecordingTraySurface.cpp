// SPDX-License-Identifier: MIT
#include "RecordingTraySurface.h"

namespace velkor::tray::testing {

void RecordingTraySurface::setIcon(const QIcon& icon) {
  m_record->icons.append(icon);
  // The icon is recorded before the signal, so a listener already finds it in icons.
  emit iconSet();
}

// Tooltip, menu and visibility keep only the last value set.
void RecordingTraySurface::setToolTip(const QString& tip) { m_record->toolTip = tip; }

void RecordingTraySurface::setContextMenu(QMenu* menu) { m_record->menu = menu; }

void RecordingTraySurface::setVisible(bool visible) { m_record->visible = visible; }

void RecordingTraySurface::showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                                       int timeoutHintMs) {
  // Each balloon is kept in order, and balloonShown tells whether the latest one is still up.
  m_record->balloons.append({title, text, icon, timeoutHintMs});
  m_record->balloonShown = true;
}

void RecordingTraySurface::hideBalloon() {
  // Hides are counted even when no balloon is showing.
  ++m_record->balloonHides;
  m_record->balloonShown = false;
}

}  // namespace velkor::tray::testing
