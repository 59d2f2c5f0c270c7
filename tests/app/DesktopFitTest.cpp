// SPDX-License-Identifier: MIT
// What a desktop user meets around the window's controls: Qt's own texts in Chinese,
// the sound-file dialog's columns, the minimum size, the tab order of each page, no
// false selection at start, the program's notices in a colour of their own, the box
// "关于本程序" and the notice of a missing tray.
#include <curl/curl.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTranslator>
#include <QTreeView>
#include <fstream>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/LogView.h"
#include "app/QtDialogs.h"
#include "app/QtTranslations.h"
#include "app/TrayAvailability.h"
#include "tests/tray/RecordingTraySurface.h"
#include "tray/TrayIcon.h"

namespace velkor::app::testing {

namespace {

// Scans each UTF-16 unit and returns true at the first one in the CJK Unified Ideographs block
// 0x4E00–0x9FFF. For example, "确定" gives true, while "OK" or an empty string gives false.
// Ideographs outside that block, including those stored as surrogate pairs, are not counted.
bool HasChinese(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

// Qt's Chinese texts for the length of one test; the program keeps them for its life.
class ChineseQtTexts {
 public:
  // Installs the translations on the running application, so a QApplication must already exist.
  // The result is kept so the destructor can undo exactly what was installed.
  ChineseQtTexts() : m_result(InstallQtChineseTranslations(*QCoreApplication::instance())) {}
  // Removes the translator before deleting it, so the tests that follow see Qt's untranslated
  // texts again. When loading produced no translator there is nothing to undo.
  ~ChineseQtTexts() {
    if (m_result.translator == nullptr) return;
    QCoreApplication::removeTranslator(m_result.translator);
    delete m_result.translator;
  }
  // Copies are forbidden because two holders would remove and delete the same translator twice.
  ChineseQtTexts(const ChineseQtTexts&) = delete;
  ChineseQtTexts& operator=(const ChineseQtTexts&) = delete;
  [[nodiscard]] const TranslationsResult& result() const { return m_result; }

 private:
  TranslationsResult m_result;
};

// The colour of the text fragment that holds `needle` in a log; invalid when none does.
QColor ColourOf(const QTextEdit& log, const QString& needle) {
  // Walks the blocks in document order and, inside each block, its fragments. It returns the
  // foreground of the first fragment whose own text holds the needle, so a needle split across two
  // differently formatted fragments is not found.
  for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().text().contains(needle)) return it.fragment().charFormat().foreground().color();
    }
  }
  return {};
}

// Sends a real mouse press and release, so the button's clicked signal comes through the event
// path as a user's click would.
void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

}  // namespace

class DesktopFitTest : public QObject {
  Q_OBJECT

 private slots:
  // Switches the default locale to US English only while the translations are installed, then
  // restores it. The load must succeed even when the locale asks for no Chinese.
  void qtsOwnTextsAreChineseWhateverTheLocale() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ChineseQtTexts texts;
    QLocale::setDefault(before);
    // On failure, prints the load error followed by the file that was tried.
    QVERIFY2(texts.result().loaded, qPrintable(texts.result().error + QStringLiteral(" ") + texts.result().file));
    QVERIFY(texts.result().file.endsWith(QStringLiteral("qtbase_zh_CN.qm")));

    // The message box's button, the file dialog's labels, the edit boxes' menu.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    // The standard button takes its text from the installed translator.
    const QString ok = box.button(QMessageBox::Ok)->text();
    QVERIFY2(HasChinese(ok), qPrintable(ok));
    for (const auto& [context, source] : {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
                                          std::pair{"QLineEdit", "&Copy"}, std::pair{"QLineEdit", "Select All"}}) {
      // An untranslated lookup returns the source text unchanged, which has no ideograph, so a
      // missing entry fails here.
      const QString shown = QCoreApplication::translate(context, source);
      QVERIFY2(HasChinese(shown), qPrintable(QStringLiteral("%1 / %2 -> %3").arg(context, source, shown)));
    }
  }

  void soundFileDialogIsChineseAndShowsWholeSizes() {
    const ChineseQtTexts texts;
    QVERIFY(texts.result().loaded);
    velkor::testing::TempDir wav;
    {
      // About 51.6 KiB: the size that came out cut as "51....KiB".
      std::ofstream sound(wav.path() / "ring.wav", std::ios::binary);
      // 52837 bytes is 52837 / 1024 ≈ 51.6 KiB, so the size cell must at least show "51".
      sound << std::string(52837, 'R');
    }
    const std::unique_ptr<QFileDialog> dialog = QtDialogs::MakeOpenFileDialog(
        QString::fromStdString(wav.path().string()), QStringLiteral("文本文件（*.WAV）(*.WAV)"));
    // Without this option a platform dialog may appear, which has no Qt child widgets to find by
    // name.
    dialog->setOption(QFileDialog::DontUseNativeDialog);  // the view whose columns are ours to size
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // sizeHintForColumn is public on the item view, protected on the tree view.
    QAbstractItemView* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(details != nullptr);
    QVERIFY(details->isVisible());
    // The item-view pointer is cast back to QTreeView to reach header(), which only the tree view
    // offers.
    const QHeaderView* header = static_cast<QTreeView*>(details)->header();
    // QTRY because the file-system model fills its rows in the background after the dialog is
    // shown.
    QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) > 0);
    // The directory holds only ring.wav, so row 0 is that file; column 1 is the file-system
    // model's size column.
    const QModelIndex size = details->model()->index(0, 1, details->rootIndex());
    QVERIFY2(size.data().toString().contains(QStringLiteral("51")), qPrintable(size.data().toString()));
    // A column at least as wide as its cells' own wish never elides them.
    for (int column = 1; column < header->count(); ++column) {
      // Retried because the dialog can resize its sections after its first layout pass.
      QTRY_VERIFY2(header->sectionSize(column) >= details->sizeHintForColumn(column),
                   qPrintable(QStringLiteral("column %1: %2 < %3")
                                  .arg(column)
                                  .arg(header->sectionSize(column))
                                  .arg(details->sizeHintForColumn(column))));
    }
    // These object names belong to the children of Qt's widget-based file dialog.
    const auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn != nullptr);
    QVERIFY2(HasChinese(lookIn->text()), qPrintable(lookIn->text()));
    const auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons != nullptr);
    QVERIFY2(HasChinese(buttons->button(QDialogButtonBox::Cancel)->text()),
             qPrintable(buttons->button(QDialogButtonBox::Cancel)->text()));
  }

  void designSizeIsTheMinimumSize() {
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    QCOMPARE(window.minimumSize(), QSize(778, 564));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The request is below the minimum size; the retry then waits until the window has settled at
    // least at the minimum.
    window.resize(500, 300);
    QTRY_VERIFY(window.width() >= 778 && window.height() >= 564);

    // At the smallest size "保存配置" stands clear of every field and frame of its page.
    const MainWindowForm& form = window.form();
    // Each rectangle is mapped to window coordinates from its top-left corner, so widgets with
    // different parents can be compared.
    const QRect save(form.saveButton->mapTo(&window, QPoint(0, 0)), form.saveButton->size());
    const std::vector<QWidget*> others = {form.countFrame,   form.optionsFrame, form.blacklistFrame,
                                          form.grabbedCount, form.targetCount,  form.publisherBlacklist};
    for (QWidget* other : others) {
      const QRect rect(other->mapTo(&window, QPoint(0, 0)), other->size());
      // On failure, names the widget that the save button overlaps.
      QVERIFY2(!save.intersects(rect), qPrintable(other->objectName()));
    }
  }

  void tabVisitsEachPageInItsVisualOrder_data() {
    // Each row gives a page index and the object names that Tab must reach, in order, starting
    // from the first name.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("任务配置") << 0
                          << QStringList{QStringLiteral("编辑框_用户名"),       QStringLiteral("编辑框_密码"),
                                         QStringLiteral("组合框_店铺"),         QStringLiteral("编辑框_小号"),
                                         QStringLiteral("编辑框_担保金大于等于"), QStringLiteral("编辑框_担保金小于等于"),
                                         QStringLiteral("选择框_延迟"),         QStringLiteral("编辑框_延迟"),
                                         QStringLiteral("编辑框_要抢任务数"),     QStringLiteral("编辑框_已抢任务数"),
                                         QStringLiteral("选择列表框_收货区"),     QStringLiteral("选择框_确认支付"),
                                         QStringLiteral("选择框_自动过滤"),       QStringLiteral("编辑框_次数"),
                                         QStringLiteral("选择框_任务提示"),       QStringLiteral("编辑框_提示音路径"),
                                         QStringLiteral("按钮_选择声音文件"),     QStringLiteral("选择框_马上带字好评"),
                                         QStringLiteral("选择框_马上不带字好评"),  QStringLiteral("选择框_一天后带字好评"),
                                         QStringLiteral("选择框_二天后带字好评"),  QStringLiteral("选择框_三天后带字好评"),
                                         QStringLiteral("编辑框_过滤"),         QStringLiteral("按钮_登陆")};
    QTest::newRow("抢任务") << 1 << QStringList{QStringLiteral("按钮_开始"), QStringLiteral("按钮_清除"), QStringLiteral("超级编辑框1")};
    QTest::newRow("已接任务") << 2 << QStringList{QStringLiteral("按钮1"), QStringLiteral("超级编辑框2")};
    QTest::newRow("网页查看") << 3 << QStringList{QStringLiteral("按钮3"), QStringLiteral("按钮2")};
  }

  void tabVisitsEachPageInItsVisualOrder() {
    QFETCH(int, page);
    QFETCH(QStringList, order);
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    window.show();
    window.activateWindow();
    // Keyboard focus and Tab handling need an active window, not just an exposed one.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.form().tabs->setCurrentIndex(page);
    auto* first = fixture.Find<QWidget>(order.front());
    QVERIFY(first != nullptr);
    // Focus is placed on the first widget by hand; after that, only Tab presses move it.
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList visited = {order.front()};
    for (qsizetype i = 1; i < order.size(); ++i) {
      // A list of n names takes n-1 presses. A lost focus is recorded as an empty name, so the
      // final comparison shows the whole wrong sequence instead of crashing.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName() : QString());
    }
    QCOMPARE(visited, order);
  }

  void noZoneIsDrawnChosenBeforeTheUserClicks() {
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* zones = window.form().zones;
    // Row 0 is current yet unselected: the current item must not be drawn as chosen.
    QCOMPARE(zones->currentRow(), 0);
    QVERIFY(zones->selectedItems().isEmpty());
    QVERIFY(!zones->selectionModel()->isSelected(zones->model()->index(0, 0)));

    // Clicks the centre of item 2's rectangle on the viewport, the way a user picks a row.
    QTest::mouseClick(zones->viewport(), Qt::LeftButton, {}, zones->visualItemRect(zones->item(2)).center());
    QCOMPARE(zones->currentRow(), 2);
    // After the click, exactly one item is selected, and it is the clicked one.
    QCOMPARE(zones->selectedItems(), QList<QListWidgetItem*>{zones->item(2)});
  }

  void noticeColourStandsOutsideTheFiveColourPalette() {
    // The notice colour must differ from all five work colours.
    const QColor notice = ToQColor(Colour::Notice);
    for (const Colour work : {Colour::Red, Colour::Purple, Colour::Blue, Colour::Violet, Colour::Black}) {
      QVERIFY(ToQColor(work) != notice);
    }
    // Dark grey: readable on the white log, and not mistaken for black.
    QCOMPARE(notice.red(), notice.green());
    QCOMPARE(notice.green(), notice.blue());
    QVERIFY(notice.red() >= 0x40 && notice.red() <= 0x80);
  }

  void keyringNoticeIsWrittenInTheNoticeColour() {
    // The fixture is built without a keyring, so saving the settings must write the keyring notice
    // to the log.
    WindowFixture fixture(/*keyringAvailable=*/false);
    const MainWindowForm& form = fixture.window().form();
    // The account and deposit fields are filled before the save click.
    TypeInto(form.userName, QStringLiteral("demo"));
    TypeInto(form.password, QStringLiteral("pw"));
    TypeInto(form.takerAccount, QStringLiteral("taker"));
    TypeInto(form.depositMin, QStringLiteral("10"));
    TypeInto(form.depositMax, QStringLiteral("100"));
    Click(form.saveButton);
    const QString log = form.activityLog->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("没有可用的系统密钥环")), qPrintable(log));
    // The notice must appear in its own colour, not only in the log's text.
    QCOMPARE(ColourOf(*form.activityLog, QStringLiteral("没有可用的系统密钥环")), ToQColor(Colour::Notice));
  }

  void missingTrayIsToldInOneNoticeLine_data() {
    QTest::addColumn<bool>("available");
    QTest::newRow("a tray host") << true;
    QTest::newRow("no tray host") << false;
  }

  void missingTrayIsToldInOneNoticeLine() {
    QFETCH(bool, available);
    WindowFixture fixture;
    tray::testing::TrayRecord record;
    record.available = available;
    // The recording surface reports the tray as present or absent according to the row's value.
    tray::TrayIcon trayIcon(std::make_unique<tray::testing::RecordingTraySurface>(&record));
    trayIcon.SetTrayIcon(QIcon(QPixmap(16, 16)), tray::TrayIcon::ProgramTip());
    // The report returns whether a tray exists, and writes to the log only when none does.
    QCOMPARE(ReportTrayAvailability(trayIcon, fixture.window()), available);
    const QTextEdit& log = *fixture.window().form().activityLog;
    const bool told = log.toPlainText().contains(QStringLiteral("系统托盘不可用"));
    QCOMPARE(told, !available);
    if (!available) {
      QCOMPARE(log.document()->blockCount(), 2);  // the line and the empty one after its line end
      QCOMPARE(ColourOf(log, QStringLiteral("系统托盘不可用")), ToQColor(Colour::Notice));
    }
  }

  void aboutBoxTellsNameVersionLicenceHomePageAndLibraries() {
    WindowFixture fixture;
    const MainWindowForm& form = fixture.window().form();
    QVERIFY(form.aboutMenu->actions().contains(form.aboutProgramAction));
    QCOMPARE(form.aboutProgramAction->text(), QStringLiteral("关于本程序…"));
    QVERIFY(form.aboutProgramAction->isVisible());
    form.aboutProgramAction->trigger();
    // Triggering the action must record exactly one message box through the fixture's dialogs.
    QCOMPARE(fixture.dialogs.boxes.size(), std::size_t{1});
    const RecordingDialogs::Box& box = fixture.dialogs.boxes[0];
    QCOMPARE(box.title, QStringLiteral("关于本程序"));
    QCOMPARE(box.icon, Dialogs::Icon::Program);
    // The libcurl version is read at run time, so the box must name the library actually loaded,
    // and the Qt line likewise uses qVersion().
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    for (const QString& fact :
         {QStringLiteral("Velkor维柯网抢任务系统"), QStringLiteral("版本：3.0"), QStringLiteral("许可证：MIT"),
          QStringLiteral("Qt 版本：") + QString::fromLatin1(qVersion()),
          QStringLiteral("libcurl 版本：") + QString::fromLatin1(curl->version)}) {
      QVERIFY2(box.text.contains(fact), qPrintable(fact + QStringLiteral(" not in: ") + box.text));
    }
    QVERIFY(!box.text.contains(QStringLiteral("项目主页")));  // none configured in this build of the test

    // Starting from the build's facts, only the home page is set; the text must then gain a line
    // for it.
    AboutProgram program = AboutProgram::FromBuild();
    program.homePage = QStringLiteral("https://velkor.example/grabber");
    QVERIFY(program.Text().contains(QStringLiteral("项目主页：https://velkor.example/grabber")));
  }

 private:
  // Focuses the field, selects all and inserts, so the new text replaces any earlier content the
  // way typing over a selection does.
  static void TypeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    field->insert(text);
  }
};

// Hands the suite to the test runner as a plain QObject.
std::unique_ptr<QObject> MakeDesktopFitTest() { return std::make_unique<DesktopFitTest>(); }

}  // namespace velkor::app::testing

#include "DesktopFitTest.moc"
