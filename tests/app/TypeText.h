// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWidget>

namespace velkor::app::testing {

// Types text into a control as a Chinese input method does: one committed string.
// (QTest's key clicks know only ASCII keys.)
inline void TypeText(QWidget* control, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(control, &commit);
}

}  // namespace velkor::app::testing
