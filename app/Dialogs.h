// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace velkor::app {

// The modal boxes and the file dialog of the program, behind one small interface so
// that tests can answer and observe them.
class Dialogs {
 public:
  // Program: the program's own icon, for the box that tells about the program.
  enum class Icon { None, Warning, Stop, Program };

  virtual ~Dialogs() = default;

  // A box with an OK button and no owner window; returns when it is closed. The text
  // is shown as plain text, never as markup.
  virtual void ShowMessage(const QString& title, const QString& text, Icon icon = Icon::None) = 0;

  // An open-file dialog; nothing when the user cancels.
  virtual std::optional<QString> ChooseOpenFile(const QString& directory, const QString& filter) = 0;
};

}  // namespace velkor::app
