// SPDX-License-Identifier: MIT
#pragma once

#include "Dialogs.h"

namespace velkor::app {

// The real boxes: QMessageBox and QFileDialog.
class QtDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& title, const QString& text, Icon icon = Icon::None) override;
  std::optional<QString> ChooseOpenFile(const QString& directory, const QString& filter) override;
};

}  // namespace velkor::app
