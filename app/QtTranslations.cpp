// SPDX-License-Identifier: MIT
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace velkor::app {

TranslationsResult InstallQtChineseTranslations(QCoreApplication& application) {
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qtbase holds the texts of the widgets the program uses (QFileDialog, QMessageBox,
  // QLineEdit's menu); the "qt_" meta catalogue would also pull in modules it never shows.
  const QString name = QStringLiteral("qtbase_zh_CN");
  auto* translator = new QTranslator(&application);
  if (!translator->load(name, directory)) {
    delete translator;
    return {false, QDir(directory).filePath(name + QStringLiteral(".qm")),
            QStringLiteral("Qt's Chinese translations are not installed")};
  }
  const QString file = translator->filePath();
  if (!QCoreApplication::installTranslator(translator)) {
    delete translator;
    return {false, file, QStringLiteral("the translator could not be installed")};
  }
  return {true, file, {}, translator};
}

}  // namespace velkor::app
