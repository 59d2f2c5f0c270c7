// SPDX-License-Identifier: MIT
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

namespace velkor::app {

namespace {

// Qt's own file dialog sizes its detail columns for Latin sample texts ("128.88 GB")
// without the cells' margins, so sizes such as "51.6 KiB" come out cut in the wider
// Chinese face. The columns after the name take what their texts need; the name column
// takes the rest. The desktop's native dialog, where one is used, has no such view.
void FitDetailColumns(QFileDialog& dialog) {
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

}  // namespace

void QtDialogs::ShowMessage(const QString& title, const QString& text, Icon icon) {
  MakeMessageBox(title, text, icon)->exec();
}

std::unique_ptr<QMessageBox> QtDialogs::MakeMessageBox(const QString& title, const QString& text, Icon icon) {
  auto box = std::make_unique<QMessageBox>();
  box->setWindowTitle(title);
  box->setTextFormat(Qt::PlainText);
  // The texts carry Windows line ends; a CR LF pair is one line break on screen.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box->setText(shown);
  switch (icon) {
    case Icon::None:
      box->setIcon(QMessageBox::NoIcon);
      break;
    case Icon::Warning:
      box->setIcon(QMessageBox::Warning);
      break;
    case Icon::Stop:
      box->setIcon(QMessageBox::Critical);
      break;
    case Icon::Program: {
      // The box has no owner; it shows the icon of the window the user asked from.
      const QWidget* asking = QApplication::activeWindow();
      const QIcon program = asking != nullptr ? asking->windowIcon() : QApplication::windowIcon();
      if (!program.isNull()) box->setIconPixmap(program.pixmap(64, 64));
      box->setTextInteractionFlags(Qt::TextSelectableByMouse);
      break;
    }
  }
  box->setStandardButtons(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QFileDialog> QtDialogs::MakeOpenFileDialog(const QString& directory, const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), directory, filter);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setViewMode(QFileDialog::Detail);
  FitDetailColumns(*dialog);
  return dialog;
}

std::optional<QString> QtDialogs::ChooseOpenFile(const QString& directory, const QString& filter) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(directory, filter);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front();
}

}  // namespace velkor::app
