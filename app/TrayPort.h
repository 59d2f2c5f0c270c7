// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace velkor::app {

// What the window needs of the notification-area icon: the announcements of a won
// task and its removal at exit. Tests observe it through a recording implementation.
class TrayPort {
 public:
  virtual ~TrayPort() = default;

  // Alternates the two flash icons for the given number of flashes (0: until the next
  // flashing), then shows the normal icon again.
  virtual void Flash(int flashes) = 0;
  virtual void ShowBalloon(const QString& title, const QString& text, int iconKind, int displayMs,
                           bool autoHide) = 0;
  // Takes the icon out of the notification area for good.
  virtual void Remove() = 0;
};

}  // namespace velkor::app
