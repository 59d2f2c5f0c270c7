// SPDX-License-Identifier: MIT
// The reference of the start-up benchmark: the least a Qt Widgets program does to show a
// window of the main window's size. Not a test.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(778, 564);
  window.show();
  return QApplication::exec();
}
