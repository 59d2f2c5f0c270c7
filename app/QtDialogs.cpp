// SPDX-License-Identifier: MIT
#include "QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace velkor::app {

void QtDialogs::ShowMessage(const QString& title, const QString& text, Icon icon) {
  QMessageBox box;
  box.setWindowTitle(title);
  box.setTextFormat(Qt::PlainText);
  // The texts carry Windows line ends; a CR LF pair is one line break on screen.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(shown);
  switch (icon) {
    case Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon::Stop:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

std::optional<QString> QtDialogs::ChooseOpenFile(const QString& directory, const QString& filter) {
  const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), directory, filter);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

}  // namespace velkor::app
