// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "Dialogs.h"

class QFileDialog;
class QMessageBox;

namespace velkor::app {

// The real boxes: QMessageBox and QFileDialog.
class QtDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& title, const QString& text, Icon icon = Icon::None) override;
  std::optional<QString> ChooseOpenFile(const QString& directory, const QString& filter) override;

  // The box as ShowMessage shows it, not yet shown.
  [[nodiscard]] static std::unique_ptr<QMessageBox> MakeMessageBox(const QString& title, const QString& text,
                                                                   Icon icon = Icon::None);
  // The open-file dialog as ChooseOpenFile shows it, not yet shown.
  [[nodiscard]] static std::unique_ptr<QFileDialog> MakeOpenFileDialog(const QString& directory,
                                                                       const QString& filter);
};

}  // namespace velkor::app
