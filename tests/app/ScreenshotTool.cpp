// SPDX-License-Identifier: MIT
// Draws the main window's four pages, the box 关于本程序 and the sound-file dialog into
// PNG files for the documentation:
//   app_screenshots <output directory>
// Run it on a real display server (e.g. under xvfb-run) so that fonts render as on a
// desktop. It works in a temporary run directory and shows sample log lines.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "engine/LiveSettings.h"
#include "app/CrispFrameStyle.h"
#include "app/LogView.h"
#include "app/MainWindow.h"
#include "app/QtDialogs.h"
#include "app/QtTranslations.h"
#include "settings/PasswordStore.h"
#include "support/TempDir.h"
#include "tray/BuiltInIcons.h"

using namespace velkor;

// Only a single argument, the output directory, is accepted. A wrong count ends with 2, any later
// failure ends with 1, and only a run that saves every picture ends with 0.
int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  QApplication application(argc, argv);
  // The style is set before any widget exists, so every page and box is drawn with it.
  // QApplication takes ownership of the style object.
  QApplication::setStyle(new app::CrispFrameStyle);
  // If the translations report that they did not load, the tool stops with 1 before any picture is
  // saved.
  if (!app::InstallQtChineseTranslations(application).loaded) return 1;
  const QDir output(QString::fromLocal8Bit(argv[1]));

  const testing::TempDir runDirectory;
  settings::MemoryPasswordStore passwords;
  app::QtDialogs dialogs;
  engine::LiveSettings live;
  // The settings file path points into the fresh temporary directory, so nothing from a real run
  // directory reaches the pictures and nothing is written back to one.
  app::MainWindow window({runDirectory.path() / "Configuration.dll", QStringLiteral("http://127.0.0.1:18080"), {}},
                         live, dialogs, passwords);
  window.setWindowIcon(tray::NormalIcon());
  // Controls are set directly through the form. No save is clicked, so these values only appear in
  // the pictures and are never written to the settings file.
  const app::MainWindowForm& form = window.form();

  form.userName->setText(QStringLiteral("demo"));
  form.password->setText(QStringLiteral("demo123"));
  // Index 1 picks a real shop instead of the combo box's first item.
  form.shopArea->setCurrentIndex(1);
  form.takerAccount->setText(QStringLiteral("买家小号"));
  form.depositMin->setText(QStringLiteral("10"));
  form.depositMax->setText(QStringLiteral("200"));
  form.targetCount->setText(QStringLiteral("5"));
  form.grabbedCount->setText(QStringLiteral("1"));
  form.delaySeconds->setText(QStringLiteral("3"));
  // Only the first zone is checked, so the picture shows both checked and unchecked zones.
  form.zones->item(0)->setCheckState(Qt::Checked);
  form.autoFilter->setChecked(true);
  form.perPublisherLimit->setText(QStringLiteral("2"));
  form.soundAlert->setChecked(true);
  form.soundPath->setText(QStringLiteral("/opt/velkor/WAV/ring.wav"));
  form.praiseNowText->setChecked(true);
  form.praiseDay1Text->setChecked(true);
  form.publisherBlacklist->setText(QStringLiteral("张三，李四"));

  using velkor::app::Colour;
  // The same lines the engine writes: the task's line followed by what happened to it.
  const auto line = [](const char* publisher, const char* order) {
    // Builds a task line from a publisher and an order number. The deposit, time and status are
    // fixed, so every sample line reads alike.
    return QStringLiteral("姓名：%1 订单号：%2 单保金额：50.00 发布时间：2010-6-21 9:05:00 发布状态：等待任务接手人")
        .arg(QString::fromUtf8(publisher), QString::fromUtf8(order));
  };
  const QString task = line("seller_a", "VK00000001");
  // Each outcome is appended in its own colour, so the grabbing page shows how ready, taken,
  // blacklisted, already-taken and lost tasks differ.
  app::AppendColouredText(*form.activityLog, QStringLiteral("准备就绪，开始扫描。。。。\r\n"), Colour::Red);
  app::AppendColouredText(*form.activityLog, task + QStringLiteral("此任务可以接手...开始判断任务配置\r\n"),
                          Colour::Violet);
  app::AppendColouredText(*form.activityLog,
                          task + QStringLiteral("此任务乎合条件已经接手\r\n继续扫描......\r\n"), Colour::Red);
  app::AppendColouredText(*form.activityLog,
                          line("张三", "VK00000002") +
                              QStringLiteral("此人是您黑名单的人员，放弃接手此任务。\r\n继续扫描......\r\n"),
                          Colour::Black);
  app::AppendColouredText(*form.activityLog,
                          line("seller_b", "VK00000003") +
                              QStringLiteral("此人的任务已接手过，条件性放弃扫描此任务。\r\n继续扫描......\r\n"),
                          Colour::Purple);
  app::AppendColouredText(*form.activityLog,
                          line("seller_c", "VK00000004") +
                              QStringLiteral("此任务您抢的时候同时有：37再抢，很报谦软件没帮您抢到.因为别人比抢的早。\r\n"
                                             "继续扫描......\r\n"),
                          Colour::Blue);
  app::AppendColouredText(*form.acceptedList,
                          QStringLiteral("姓名：seller_a 订单号：VK00000001 单保金额：50.00元 发布时间：2010-6-21 "
                                         "9:05:00\r\n"),
                          Colour::Red);

  window.show();
  // If the display server does not expose the window within QTest's default timeout, the tool
  // stops with 1 instead of grabbing.
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  const QStringList names = {QStringLiteral("page-settings.png"), QStringLiteral("page-grabbing.png"),
                             QStringLiteral("page-accepted.png"), QStringLiteral("page-web.png")};
  // The page index and the file name go together, so names must stay in the tab order of
  // form.tabs.
  for (int page = 0; page < names.size(); ++page) {
    form.tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();  // pending layout and show events of the page
    // grab() renders the whole window with the current tab. A failed write, for example into a
    // missing output directory, stops the tool with 1.
    if (!window.grab().save(output.filePath(names[page]))) return 1;
  }

  window.activateWindow();
  QCoreApplication::processEvents();
  // The box comes from the same QtDialogs factory the window uses, then gets the window icon at 64
  // by 64 pixels in place of its standard icon.
  const std::unique_ptr<QMessageBox> about = app::QtDialogs::MakeMessageBox(
      QStringLiteral("关于本程序"), app::AboutProgram::FromBuild().Text(), app::Dialogs::Icon::Program);
  about->setIconPixmap(window.windowIcon().pixmap(64, 64));
  about->show();
  if (!QTest::qWaitForWindowExposed(about.get()) || !about->grab().save(output.filePath("about-box.png"))) return 1;
  about->hide();

  // The sound-file dialog on a WAV directory holding the alert sound.
  const std::filesystem::path wav = runDirectory.path() / "WAV";
  // Both calls throw on failure. copy_file would also throw if ring.wav already existed, which
  // cannot happen in the fresh directory.
  std::filesystem::create_directory(wav);
  std::filesystem::copy_file(VELKOR_RING_WAV, wav / "ring.wav");
  const std::unique_ptr<QFileDialog> dialog = app::QtDialogs::MakeOpenFileDialog(
      QString::fromStdString(wav.string()), QStringLiteral("文本文件（*.WAV）(*.WAV)"));
  // Only Qt's own dialog is built from widgets that grab() can draw, and only it holds the
  // QFileSystemModel looked up below.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->show();
  if (!QTest::qWaitForWindowExposed(dialog.get())) return 1;
  auto* files = dialog->findChild<QFileSystemModel*>();
  // QFileSystemModel fills in the directory in the background, so the tool waits until the root
  // index has at least one row. It stops with 1 if no model is found or the rows never arrive.
  if (files == nullptr || !QTest::qWaitFor([&] { return files->rowCount(files->index(files->rootPath())) > 0; })) {
    return 1;
  }
  QTest::qWait(200);  // the view's columns follow the rows as they come in
  // Only this last save decides between 0 and 1, since every earlier step has already returned on
  // failure.
  return dialog->grab().save(output.filePath("sound-file-dialog.png")) ? 0 : 1;
}
