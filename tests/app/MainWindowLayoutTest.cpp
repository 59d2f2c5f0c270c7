// SPDX-License-Identifier: MIT
// The size-change rules: the worked example for a 770 × 520 client area, the first and
// later passes, a wider window, the fields that never move, and the rules applied by
// the real window when it is shown and maximised.
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/MainWindowForm.h"
#include "app/MainWindowLayout.h"
#include "app/WebViewHost.h"

namespace velkor::app::testing {

namespace {

// A bare window carrying the form, so the rules run only when a test applies them.
struct BareForm {
  // Runs the size-change rules by calling ApplyMainWindowLayout on a BareForm, so each test
  // decides when a pass runs and with which client width and height, and can compare two forms
  // with different histories. Geometry finds a control by name through the tab widget's top-level
  // window and gives an empty QRect when it is missing. The tests check the worked figures for 770
  // × 520, the options frame settling from the second pass on, later passes depending only on the
  // client size, a wider client widening panels one for one, account fields that stay where they
  // are, and the save button's distance from the bottom. The last test shows the real window and
  // checks that resizing it applies the same rules.
  BareForm() { form.Build(window); }
  QMainWindow window;
  MainWindowForm form;
};

QRect Geometry(const MainWindowForm& form, const QString& name) {
  // tabs->window() is the QMainWindow, so the search covers every control of the form. Build must
  // have run first, or tabs would not be set.
  auto* widget = form.tabs->window()->findChild<QWidget*>(name);
  return widget != nullptr ? widget->geometry() : QRect();
}

}  // namespace

class MainWindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // The tab widget row follows the client size: 770 − 4 = 766 wide and 520 − 10 = 510 high.
  void firstPassGivesTheWorkedExample_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // 770 × 520: the figures of the worked example; positions no rule touches stay.
    QTest::newRow("高级选择夹1") << QStringLiteral("高级选择夹1") << QRect(2, 8, 766, 510);
    QTest::newRow("分组框1") << QStringLiteral("分组框1") << QRect(5, 31, 757, 474);
    QTest::newRow("分组框2") << QStringLiteral("分组框2") << QRect(6, 28, 757, 474);
    QTest::newRow("分组框4") << QStringLiteral("分组框4") << QRect(6, 28, 757, 474);
    QTest::newRow("分组框9") << QStringLiteral("分组框9") << QRect(5, 31, 757, 474);
    QTest::newRow("分组框5") << QStringLiteral("分组框5") << QRect(4, 11, 748, 109);
    QTest::newRow("分组框6") << QStringLiteral("分组框6") << QRect(4, 119, 748, 90);
    QTest::newRow("分组框7") << QStringLiteral("分组框7") << QRect(4, 210, 748, 119);
    QTest::newRow("分组框8") << QStringLiteral("分组框8") << QRect(4, 340, 748, 84);
    // 434 = 474 − 40, the height of the panel 分组框1 less forty, the same rule that
    // saveButtonStaysFortyPixelsAboveItsPanelsBottom checks.
    QTest::newRow("按钮_登陆") << QStringLiteral("按钮_登陆") << QRect(347, 434, 125, 26);
    QTest::newRow("分组框3") << QStringLiteral("分组框3") << QRect(8, 11, 742, 73);
    QTest::newRow("超级编辑框1") << QStringLiteral("超级编辑框1") << QRect(8, 89, 742, 376);
    QTest::newRow("分组框10") << QStringLiteral("分组框10") << QRect(8, 12, 742, 73);
    QTest::newRow("超级编辑框2") << QStringLiteral("超级编辑框2") << QRect(6, 92, 742, 376);
    QTest::newRow("网页框1") << QStringLiteral("网页框1") << QRect(4, 10, 752, 409);
    QTest::newRow("按钮2") << QStringLiteral("按钮2") << QRect(105, 424, 80, 45);
    QTest::newRow("按钮3") << QStringLiteral("按钮3") << QRect(15, 424, 80, 45);
    // Same place as in the design table, so the rules leave this button alone.
    QTest::newRow("按钮1 never moves") << QStringLiteral("按钮1") << QRect(24, 20, 74, 41);
  }

  // Each row gets a new form and a single pass, so these are first-pass figures; a second pass
  // changes 分组框7.
  void firstPassGivesTheWorkedExample() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    BareForm bare;
    ApplyMainWindowLayout(bare.form, 770, 520);
    QCOMPARE(Geometry(bare.form, name), geometry);
  }

  void optionsFrameIsTallerFromTheSecondPassOn() {
    BareForm bare;
    ApplyMainWindowLayout(bare.form, 770, 520);
    QCOMPARE(bare.form.optionsFrame->height(), 119);  // 329 − 210: the blacklist frame had not moved yet
    ApplyMainWindowLayout(bare.form, 770, 520);
    QCOMPARE(bare.form.optionsFrame->height(), 130);  // 340 − 210
    ApplyMainWindowLayout(bare.form, 900, 700);
    // A larger pass in between does not change the height once the client size is back at 770 ×
    // 520.
    ApplyMainWindowLayout(bare.form, 770, 520);
    QCOMPARE(bare.form.optionsFrame->height(), 130);
  }

  // Two forms with different size histories that both end at 770 × 520 must match control for
  // control. Each form runs at least two passes, because the first pass alone differs.
  void laterPassesDependOnlyOnTheClientArea() {
    BareForm once;
    ApplyMainWindowLayout(once.form, 770, 520);
    ApplyMainWindowLayout(once.form, 770, 520);
    BareForm twice;
    ApplyMainWindowLayout(twice.form, 640, 480);
    ApplyMainWindowLayout(twice.form, 1200, 900);
    ApplyMainWindowLayout(twice.form, 770, 520);
    for (QWidget* widget : once.window.findChildren<QWidget*>()) {
      // Unnamed widgets cannot be paired across the two windows by name, so they are skipped.
      if (widget->objectName().isEmpty()) continue;
      auto* other = twice.window.findChild<QWidget*>(widget->objectName());
      QVERIFY2(other != nullptr, qPrintable(widget->objectName()));
      QVERIFY2(widget->geometry() == other->geometry(), qPrintable(widget->objectName()));
    }
  }

  void hundredPixelsWiderWidensPanelsAndLogsByAHundred() {
    BareForm narrow;
    ApplyMainWindowLayout(narrow.form, 770, 520);
    // Both forms run two passes so the options frame has settled before the widths are compared.
    ApplyMainWindowLayout(narrow.form, 770, 520);
    BareForm wide;
    ApplyMainWindowLayout(wide.form, 870, 520);
    ApplyMainWindowLayout(wide.form, 870, 520);
    for (const QString& name : {QStringLiteral("高级选择夹1"), QStringLiteral("分组框1"), QStringLiteral("分组框2"),
                                QStringLiteral("分组框4"), QStringLiteral("分组框9"), QStringLiteral("分组框5"),
                                QStringLiteral("分组框8"), QStringLiteral("超级编辑框1"), QStringLiteral("超级编辑框2"),
                                QStringLiteral("网页框1")}) {
      // For example, 网页框1 is 752 wide at 770 and must be 852 wide at 870, while its height stays
      // the same.
      QCOMPARE(Geometry(wide.form, name).width(), Geometry(narrow.form, name).width() + 100);
      QCOMPARE(Geometry(wide.form, name).height(), Geometry(narrow.form, name).height());
    }
  }

  void accountFieldsKeepTheirPlaces() {
    BareForm bare;
    const QStringList fields = {QStringLiteral("编辑框_用户名"), QStringLiteral("编辑框_密码"),
                                QStringLiteral("组合框_店铺"), QStringLiteral("编辑框_小号"),
                                QStringLiteral("编辑框_担保金大于等于"), QStringLiteral("编辑框_担保金小于等于"),
                                QStringLiteral("选择列表框_收货区")};
    QList<QRect> before;
    // Recorded before any pass, so the fields must keep their built places through both a very
    // large and a small pass.
    for (const QString& name : fields) before << Geometry(bare.form, name);
    ApplyMainWindowLayout(bare.form, 1400, 1000);
    ApplyMainWindowLayout(bare.form, 600, 400);
    for (int i = 0; i < fields.size(); ++i) QCOMPARE(Geometry(bare.form, fields[i]), before[i]);
  }

  void saveButtonStaysFortyPixelsAboveItsPanelsBottom_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("design") << QSize(770, 520);
    QTest::newRow("tall") << QSize(770, 900);
    QTest::newRow("full HD") << QSize(1920, 1030);
  }

  void saveButtonStaysFortyPixelsAboveItsPanelsBottom() {
    QFETCH(QSize, client);
    BareForm bare;
    ApplyMainWindowLayout(bare.form, client.width(), client.height());
    // A single pass is enough for this rule: at 770 × 520 the panel is 474 high and the button
    // sits at y = 434.
    QCOMPARE(bare.form.saveButton->y(), bare.form.pagePanels[0]->height() - 40);
    QCOMPARE(bare.form.tabs->width(), client.width() - 4);
    QCOMPARE(bare.form.tabs->height(), client.height() - 10);
  }

  void shownWindowLaysOutItsClientArea() {
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    window.show();
    // Waiting until the window is exposed lets its first layout pass run before the sizes are
    // read.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize client = window.centralWidget()->size();
    QCOMPARE(window.form().tabs->size(), QSize(client.width() - 4, client.height() - 10));

    window.resize(window.width() + 100, window.height() + 60);
    // QTRY_ polls because a shown window's resize reaches the central widget through the event
    // loop.
    QTRY_COMPARE(window.centralWidget()->size(), client + QSize(100, 60));
    // Client width + 100 − 4 = + 96, and client height + 60 − 10 = + 50.
    QCOMPARE(window.form().tabs->size(), QSize(client.width() + 96, client.height() + 50));
    QCOMPARE(window.form().saveButton->y(), window.form().pagePanels[0]->height() - 40);
    // 130 rather than 119 shows that the real window has run at least two passes by now.
    QCOMPARE(window.form().optionsFrame->height(), 130);
  }
};

std::unique_ptr<QObject> MakeMainWindowLayoutTest() { return std::make_unique<MainWindowLayoutTest>(); }

}  // namespace velkor::app::testing

#include "MainWindowLayoutTest.moc"
