// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace velkor::app {

struct TranslationsResult {
  bool loaded = false;
  QString file;   // the catalogue that was installed, or the one looked for
  QString error;  // why nothing was installed; empty when loaded
  QTranslator* translator = nullptr;  // owned by the application; null when not loaded
};

// Installs Qt's own Chinese texts (file dialogs, message-box buttons, the edit boxes'
// context menus) on the application, whatever the user's locale: every text of the
// program itself is Chinese, and a dialog half in English would be worse than either.
// The translator belongs to the application and lives as long as it. A missing
// catalogue leaves Qt's English texts and says why.
[[nodiscard]] TranslationsResult InstallQtChineseTranslations(QCoreApplication& application);

}  // namespace velkor::app
