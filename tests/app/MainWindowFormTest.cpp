// SPDX-License-Identifier: MIT
// The main window's controls: names, kinds, parents, captions, items and design-time
// places, the window's title and frame, the pages and the menus.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/WebViewHost.h"

namespace velkor::app::testing {

namespace {

// Checks the freshly built main window against its design: one data-driven test takes each row of
// kControls, finds the control by object name, and compares its class name, its parent's object
// name, its geometry and, by the control's kind, its caption. The other slots each check one part
// of the window: the title, size and place; the tab pages and which page panel shows; the items of
// the shop list and the zone list; the password echo; the menus; and the start button. No state is
// shared between slots, because every slot builds its own WindowFixture. MakeMainWindowFormTest
// hands the class to the suites as a QObject.
struct ControlRow {
  // Object name, looked up across the whole window; the test needs exactly one match. It is also
  // the row's tag, so a failure names the control.
  const char16_t* name;
  // Compared with metaObject()->className(), so it must be the exact, fully qualified class as moc
  // records it, as in "velkor::app::WebViewHost"; a subclass of the named class fails.
  const char* className;
  // Object name of the direct parentWidget(), which may be a group box nested in another, as with
  // 分组框5 inside 分组框1.
  const char16_t* parent;
  // Compared exactly with QWidget::geometry(), which is relative to the parent, on a window that
  // nothing has resized in this test.
  QRect geometry;
  // Controls of other kinds ignore it, and group boxes are checked for an empty title whatever
  // this holds.
  const char16_t* caption;  // for labels, buttons and check boxes
};

// The design-time table of every control, page by page.
const ControlRow kControls[] = {
      {u"分组框1", "QGroupBox", u"高级选择夹1", {5, 31, 755, 494}, u""},
      {u"分组框2", "QGroupBox", u"高级选择夹1", {6, 28, 752, 492}, u""},
      {u"分组框4", "QGroupBox", u"高级选择夹1", {6, 28, 755, 495}, u""},
      {u"分组框9", "QGroupBox", u"高级选择夹1", {5, 31, 385, 265}, u""},
      {u"分组框5", "QGroupBox", u"分组框1", {4, 8, 748, 112}, u""},
      {u"标签_用户名", "QLabel", u"分组框1", {9, 42, 48, 24}, u"用户名："},
      {u"编辑框_用户名", "QLineEdit", u"分组框1", {61, 42, 136, 23}, u""},
      {u"标签_密码", "QLabel", u"分组框1", {211, 44, 62, 16}, u"密    码："},
      {u"编辑框_密码", "QLineEdit", u"分组框1", {280, 41, 112, 23}, u""},
      {u"标签12", "QLabel", u"分组框1", {10, 92, 45, 24}, u"店  铺："},
      {u"组合框_店铺", "QComboBox", u"分组框1", {61, 91, 136, 20}, u""},
      {u"标签13", "QLabel", u"分组框1", {212, 92, 56, 16}, u"接手小号："},
      {u"编辑框_小号", "QLineEdit", u"分组框1", {280, 85, 112, 23}, u""},
      {u"分组框6", "QGroupBox", u"分组框1", {4, 119, 748, 92}, u""},
      {u"标签14", "QLabel", u"分组框1", {11, 141, 351, 24}, u"担保金 大于等于                   小于等于"},
      {u"编辑框_担保金大于等于", "QLineEdit", u"分组框1", {104, 141, 80, 21}, u""},
      {u"编辑框_担保金小于等于", "QLineEdit", u"分组框1", {263, 141, 80, 21}, u""},
      {u"分组框7", "QGroupBox", u"分组框1", {4, 210, 748, 120}, u""},
      {u"标签19", "QLabel", u"分组框1", {11, 244, 60, 24}, u"收货方式："},
      {u"选择列表框_收货区", "QListWidget", u"分组框1", {72, 220, 126, 102}, u""},
      {u"分组框8", "QGroupBox", u"分组框1", {4, 329, 748, 112}, u""},
      {u"按钮_登陆", "QPushButton", u"分组框1", {347, 449, 125, 26}, u"保存配置"},
      {u"标签5", "QLabel", u"分组框6", {29, 68, 72, 16}, u"要抢任务数："},
      {u"编辑框_要抢任务数", "QLineEdit", u"分组框6", {101, 64, 81, 20}, u""},
      {u"标签1", "QLabel", u"分组框6", {211, 59, 184, 24}, u"已抢任务数:"},
      {u"编辑框_已抢任务数", "QLineEdit", u"分组框6", {283, 59, 112, 24}, u""},
      {u"选择框_延迟", "QCheckBox", u"分组框6", {361, 22, 381, 24}, u"延迟/秒       此处如果选择系统不自动智能延迟根据你设的来延迟"},
      {u"编辑框_延迟", "QLineEdit", u"分组框6", {421, 20, 41, 21}, u""},
      {u"标签3", "QLabel", u"分组框6", {421, 42, 256, 24}, u"推荐软件智能刷新延迟速度会更快不选择此处"},
      {u"选择框_确认支付", "QCheckBox", u"分组框7", {211, 9, 80, 24}, u"确认支付"},
      {u"选择框_自动过滤", "QCheckBox", u"分组框7", {211, 28, 408, 24}, u"自动过滤重复任务，对同一发布人一天内发布所有的任务只接     次"},
      {u"编辑框_次数", "QLineEdit", u"分组框7", {556, 26, 24, 23}, u""},
      {u"选择框_任务提示", "QCheckBox", u"分组框7", {211, 53, 336, 24}, u"接到任务后有提示音    自定义提示音"},
      {u"编辑框_提示音路径", "QLineEdit", u"分组框7", {436, 52, 159, 23}, u""},
      {u"按钮_选择声音文件", "QPushButton", u"分组框7", {598, 53, 81, 24}, u"选择声音文件"},
      {u"选择框_马上带字好评", "QCheckBox", u"分组框7", {210, 85, 104, 24}, u"马上带字好评"},
      {u"选择框_马上不带字好评", "QCheckBox", u"分组框7", {318, 85, 104, 24}, u"马上不带字好评"},
      {u"选择框_一天后带字好评", "QCheckBox", u"分组框7", {426, 85, 104, 24}, u"一天后带字好评"},
      {u"选择框_二天后带字好评", "QCheckBox", u"分组框7", {534, 85, 104, 24}, u"二天后带字好评"},
      {u"选择框_三天后带字好评", "QCheckBox", u"分组框7", {641, 85, 104, 24}, u"三天后带字好评"},
      {u"分组框3", "QGroupBox", u"分组框2", {8, 11, 736, 73}, u""},
      {u"按钮_开始", "QPushButton", u"分组框3", {24, 20, 74, 41}, u"开始工作(&W)"},
      {u"按钮_清除", "QPushButton", u"分组框3", {144, 20, 74, 41}, u"清空记录(&F)"},
      {u"超级编辑框1", "QTextEdit", u"分组框2", {8, 89, 736, 395}, u""},
      {u"分组框10", "QGroupBox", u"分组框4", {8, 12, 736, 73}, u""},
      {u"按钮1", "QPushButton", u"分组框10", {24, 20, 74, 41}, u"清空记录"},
      {u"超级编辑框2", "QTextEdit", u"分组框4", {6, 92, 741, 395}, u""},
      {u"网页框1", "velkor::app::WebViewHost", u"分组框9", {4, 10, 352, 199}, u""},
      {u"按钮2", "QPushButton", u"分组框9", {40, 216, 80, 32}, u"内部打开网页"},
      {u"按钮3", "QPushButton", u"分组框9", {144, 216, 80, 32}, u"外部打开网页"},
      {u"标签20", "QLabel", u"分组框8", {8, 36, 640, 16},
       u"发布方黑名单（不再接黑名单中发布方的任务，添加多个发布方请用英文逗号或中文逗号分开，如：张三，李四）"},
      {u"编辑框_过滤", "QLineEdit", u"分组框8", {13, 52, 632, 23}, u""},
};

// Turns the table's UTF-16 literals into QString; the empty literal u"" gives an empty string.
QString Text(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

class MainWindowFormTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest feeds each row added here to the slot of the same name without _data, so kControls
  // yields one test row per control, tagged by the control's name in UTF-8.
  void controlHasNameKindParentPlaceAndCaption_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    for (const ControlRow& row : kControls) {
      const QString name = Text(row.name);
      QTest::newRow(name.toUtf8().constData())
          << name << QString::fromLatin1(row.className) << Text(row.parent) << row.geometry << Text(row.caption);
    }
  }

  void controlHasNameKindParentPlaceAndCaption() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    // A new window for every row, so no row depends on what an earlier row did.
    WindowFixture fixture;
    const QList<QWidget*> matches = fixture.window().findChildren<QWidget*>(name);
    // A missing control or a duplicated name both fail here, before front() is used.
    QCOMPARE(matches.size(), 1);
    QWidget* control = matches.front();
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    // parentWidget() is used without a null check; every row in the table names a parent.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), caption);
    // QPushButton and QCheckBox are both QAbstractButton, so this one check covers both button
    // kinds. Line edits, combo boxes, lists and text edits match none of the three casts, so their
    // caption column is never read.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), caption);
    // Group boxes carry no title in the design, so their title is compared with an empty string
    // instead of the caption column.
    if (auto* frame = qobject_cast<QGroupBox*>(control)) QCOMPARE(frame->title(), QString());
  }

  // size() is the window's size without its frame, while pos() is the frame's top-left corner on
  // screen.
  void windowHasTitleAndDesignSizeAtItsPlace() {
    WindowFixture fixture;
    QCOMPARE(fixture.window().windowTitle(), QStringLiteral("Velkor维柯网抢任务系统V3.0"));
    QCOMPARE(fixture.window().size(), QSize(778, 564));
    QCOMPARE(fixture.window().pos(), QPoint(50, 50));
  }

  void tabControlHasFourPagesInOrderAndOpensOnSettings() {
    WindowFixture fixture;
    auto* tabs = fixture.Find<QTabWidget>(QStringLiteral("高级选择夹1"));
    QVERIFY(tabs != nullptr);
    // The tab widget sits directly on the central widget and not inside a layout widget, which is
    // what the geometry below is relative to.
    QCOMPARE(tabs->parentWidget(), fixture.window().centralWidget());
    QCOMPARE(tabs->geometry(), QRect(2, 8, 766, 528));
    QCOMPARE(tabs->count(), 4);
    const QStringList titles = {QStringLiteral("任务配置"), QStringLiteral("抢任务"), QStringLiteral("已接任务"),
                                QStringLiteral("网页查看")};
    for (int i = 0; i < 4; ++i) QCOMPARE(tabs->tabText(i), titles[i]);
    QCOMPARE(tabs->currentIndex(), 0);
  }

  // The window must be shown, since isVisible() is false for every widget of a hidden window. Once
  // it is shown, a panel reports visible only while its page is the current one.
  void onlyThePanelOfTheCurrentPageShows() {
    WindowFixture fixture;
    fixture.window().show();
    auto* tabs = fixture.Find<QTabWidget>(QStringLiteral("高级选择夹1"));
    const QStringList panels = {QStringLiteral("分组框1"), QStringLiteral("分组框2"), QStringLiteral("分组框4"),
                                QStringLiteral("分组框9")};
    for (int page = 0; page < 4; ++page) {
      tabs->setCurrentIndex(page);
      // 4 × 4 checks: on page 2, for example, only 分组框4 may be visible, and 分组框1, 分组框2 and 分组框9
      // must be hidden.
      for (int i = 0; i < 4; ++i) QCOMPARE(fixture.Find<QGroupBox>(panels[i])->isVisible(), i == page);
    }
  }

  void shopComboBoxHasItsFourItemsWithTheFirstSelected() {
    WindowFixture fixture;
    auto* shop = fixture.Find<QComboBox>(QStringLiteral("组合框_店铺"));
    const QStringList items = {QStringLiteral("选择店铺"), QStringLiteral("淘宝互动区"), QStringLiteral("拍拍互动区"),
                               QStringLiteral("百度互动区")};
    QCOMPARE(shop->count(), items.size());
    for (int i = 0; i < shop->count(); ++i) QCOMPARE(shop->itemText(i), items[i]);
    // The placeholder item 选择店铺 starts selected.
    QCOMPARE(shop->currentIndex(), 0);
  }

  void zoneListHasFourCheckableItemsNoneChecked() {
    WindowFixture fixture;
    auto* zones = fixture.Find<QListWidget>(QStringLiteral("选择列表框_收货区"));
    const QStringList items = {QStringLiteral("所有等待接手任务"), QStringLiteral("1-30元专区"),
                               QStringLiteral("31-100元专区"), QStringLiteral("101以上专区")};
    QCOMPARE(zones->count(), items.size());
    for (int i = 0; i < zones->count(); ++i) {
      QCOMPARE(zones->item(i)->text(), items[i]);
      // Each zone item must be checkable by the user and start unchecked, while row 0 is still the
      // current row.
      QVERIFY(zones->item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
      QCOMPARE(zones->item(i)->checkState(), Qt::Unchecked);
    }
    QCOMPARE(zones->currentRow(), 0);
  }

  void passwordShowsAsAsterisks() {
    WindowFixture fixture;
    auto* password = fixture.Find<QLineEdit>(QStringLiteral("编辑框_密码"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The option is filled from the line edit, so the style answers its password-character hint
    // for this particular widget.
    QStyleOptionFrame option;
    option.initFrom(password);
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, password), int('*'));
    password->setText(QStringLiteral("秘密"));
    // One asterisk for each character: the two characters of 秘密 show as "**".
    QCOMPARE(password->displayText(), QStringLiteral("**"));
  }

  void menuBarShowsHelpAndAboutThenTools() {
    WindowFixture fixture;
    const QList<QAction*> menus = fixture.window().menuBar()->actions();
    // Exactly three top-level menus; the indexes below rely on this order.
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QStringLiteral("帮助"));
    QCOMPARE(menus[1]->text(), QStringLiteral("关于"));

    const QList<QAction*> help = menus[0]->menu()->actions();
    QCOMPARE(help.size(), 1);
    QCOMPARE(help[0]->text(), QStringLiteral("使用帮助"));

    // The about menu's texts are gathered in order so the whole list, including the entry with
    // empty text in fourth place, is compared at once.
    QStringList about;
    for (QAction* item : menus[1]->menu()->actions()) about << item->text();
    // The maker's three items (shown when the build names their targets), then the box
    // that tells about the program.
    QCOMPARE(about, QStringList({QStringLiteral("联系QQ"), QStringLiteral("发邮件"), QStringLiteral("作者网站"), QString(),
                                 QStringLiteral("关于本程序…")}));

    // The program's own additions come after the design's two menus.
    QCOMPARE(menus[2]->text(), QStringLiteral("工具"));
    QStringList tools;
    for (QAction* item : menus[2]->menu()->actions()) tools << item->text();
    QCOMPARE(tools,
             QStringList({QStringLiteral("自适应刷新"), QStringLiteral("通知设置..."), QStringLiteral("运行统计")}));
    // 自适应刷新, the first tools item, is an on/off item and not a plain command.
    QVERIFY(menus[2]->menu()->actions()[0]->isCheckable());
  }

  void startButtonOpensIdle() {
    WindowFixture fixture;
    auto* start = fixture.Find<QPushButton>(QStringLiteral("按钮_开始"));
    QCOMPARE(start->text(), QStringLiteral("开始工作(&W)"));
    // Before any work starts, the button shows its start caption and can be clicked.
    QVERIFY(start->isEnabled());
  }
};

// Gives the suite runner a new instance as a plain QObject, so it can run it through QtTest.
std::unique_ptr<QObject> MakeMainWindowFormTest() { return std::make_unique<MainWindowFormTest>(); }

}  // namespace velkor::app::testing

#include "MainWindowFormTest.moc"
