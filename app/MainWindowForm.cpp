// SPDX-License-Identifier: MIT
#include "MainWindowForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "CellAlignedCaption.h"
#include "WebViewHost.h"

namespace velkor::app {

namespace {

// Creates the widget as a child of parent, so Qt's parent deletes it; no layout manager owns it,
// so the geometry given here stays until ApplyMainWindowLayout or other code moves it.
template <class W>
W* Place(QWidget* parent, const QString& name, int left, int top, int width, int height) {
  auto* widget = new W(parent);
  widget->setObjectName(name);
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A label with a fixed caption; the only places that read captions back are the gap check in Build
// and whatever DrawCaptionInCells does.
QLabel* Label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
              int height) {
  auto* label = Place<QLabel>(parent, name, left, top, width, height);
  label->setText(caption);
  return label;
}

QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                    int height) {
  auto* box = Place<QCheckBox>(parent, name, left, top, width, height);
  box->setText(caption);
  return box;
}

// With auto-default off, the button never becomes the default button that Enter presses while a
// field has focus.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                    int height) {
  auto* button = Place<QPushButton>(parent, name, left, top, width, height);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

// A group box with no title, used only as a drawn frame and as the parent whose corner its
// children's coordinates count from.
QGroupBox* Frame(QWidget* parent, const QString& name, int left, int top, int width, int height) {
  return Place<QGroupBox>(parent, name, left, top, width, height);
}

}  // namespace

// The order matters: BuildPages makes the panels that BuildSettingsPage and BuildWorkPages fill.
// The caption pass and the tab chain run last, so that they see every control.
void MainWindowForm::Build(QMainWindow& window) {
  BuildPages(window);
  BuildSettingsPage();
  BuildWorkPages();
  BuildMenus(window);
  // Captions with gaps for the fields set into them keep their words beside the fields in
  // every font.
  for (QWidget* captioned : window.findChildren<QWidget*>()) {
    const auto* label = qobject_cast<QLabel*>(captioned);
    const auto* box = qobject_cast<QCheckBox*>(captioned);
    const QString caption = label != nullptr ? label->text() : box != nullptr ? box->text() : QString();
    if (caption.contains(QStringLiteral("  "))) DrawCaptionInCells(*captioned);
  }

  // The controls were made frames first, so the creation order is not the order the eye
  // reads them in.
  const std::vector<QWidget*> chain = TabChain();
  // Each call links one pair: for a chain of n controls there are n − 1 calls. Starting at 1 makes
  // an empty chain a no-op.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void MainWindowForm::BuildPages(QMainWindow& window) {
  central = new QWidget(&window);
  central->setObjectName(QStringLiteral("centralWidget"));
  window.setCentralWidget(central);

  // The tab control's left offset (2) is reused by the layout as the margin on both sides and at
  // the bottom.
  tabs = Place<QTabWidget>(central, QStringLiteral("高级选择夹1"), 2, 8, 766, 528);
  const std::array<QString, 4> titles = {QStringLiteral("任务配置"), QStringLiteral("抢任务"),
                                         QStringLiteral("已接任务"), QStringLiteral("网页查看")};
  // The four pages stay empty; they exist only to give the tab strip its four titles, and the
  // panels below carry the controls.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i] = new QWidget;
    pages[i]->setObjectName(QStringLiteral("page%1").arg(i));
    tabs->addTab(pages[i], titles[i]);
  }
  // The panels stand on the tab control itself, as the pages of a Windows tab control
  // do, so their positions count from the tab control's corner (the tab strip included).
  pagePanels[0] = Frame(tabs, QStringLiteral("分组框1"), 5, 31, 755, 494);
  // Panels 2 and 3 start at (6, 28) rather than (5, 31). The layout later copies panel 1's size to
  // them but keeps each panel's own corner.
  pagePanels[1] = Frame(tabs, QStringLiteral("分组框2"), 6, 28, 752, 492);
  pagePanels[2] = Frame(tabs, QStringLiteral("分组框4"), 6, 28, 755, 495);
  pagePanels[3] = Frame(tabs, QStringLiteral("分组框9"), 5, 31, 385, 265);
}

void MainWindowForm::BuildSettingsPage() {
  // Page "任务配置". The frames come first so that the fields drawn over them stay
  // on top and take the clicks.
  QGroupBox* settingsPanel = pagePanels[0];
  // Each frame is created before the fields placed over its area. Later siblings are drawn above
  // earlier ones, so the fields stay on top.
  accountFrame = Frame(settingsPanel, QStringLiteral("分组框5"), 4, 8, 748, 112);
  countFrame = Frame(settingsPanel, QStringLiteral("分组框6"), 4, 119, 748, 92);
  optionsFrame = Frame(settingsPanel, QStringLiteral("分组框7"), 4, 210, 748, 120);
  blacklistFrame = Frame(settingsPanel, QStringLiteral("分组框8"), 4, 329, 748, 112);

  Label(settingsPanel, QStringLiteral("标签_用户名"), QStringLiteral("用户名："), 9, 42, 48, 24);
  userName = Place<QLineEdit>(settingsPanel, QStringLiteral("编辑框_用户名"), 61, 42, 136, 23);
  Label(settingsPanel, QStringLiteral("标签_密码"), QStringLiteral("密    码："), 211, 44, 62, 16);
  password = Place<QLineEdit>(settingsPanel, QStringLiteral("编辑框_密码"), 280, 41, 112, 23);
  password->setEchoMode(QLineEdit::Password);
  // The password shows as asterisks, whatever the style's own mask character is.
  password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  Label(settingsPanel, QStringLiteral("标签12"), QStringLiteral("店  铺："), 10, 92, 45, 24);
  // The list order gives the indices: 0 is "选择店铺" and 3 is "百度互动区".
  shopArea = Place<QComboBox>(settingsPanel, QStringLiteral("组合框_店铺"), 61, 91, 136, 20);
  shopArea->addItems({QStringLiteral("选择店铺"), QStringLiteral("淘宝互动区"), QStringLiteral("拍拍互动区"),
                      QStringLiteral("百度互动区")});
  Label(settingsPanel, QStringLiteral("标签13"), QStringLiteral("接手小号："), 212, 92, 56, 16);
  takerAccount = Place<QLineEdit>(settingsPanel, QStringLiteral("编辑框_小号"), 280, 85, 112, 23);
  Label(settingsPanel, QStringLiteral("标签14"), QStringLiteral("担保金 大于等于                   小于等于"), 11,
        141, 351, 24);
  depositMin = Place<QLineEdit>(settingsPanel, QStringLiteral("编辑框_担保金大于等于"), 104, 141, 80, 21);
  depositMax = Place<QLineEdit>(settingsPanel, QStringLiteral("编辑框_担保金小于等于"), 263, 141, 80, 21);
  // Wider than drawn for 宋体 (53 and 104): the colon of "收货方式：" and the check marks'
  // room beside "所有等待接手任务" need it in the CJK fonts of Linux desktops.
  Label(settingsPanel, QStringLiteral("标签19"), QStringLiteral("收货方式："), 11, 244, 60, 24);
  // The list is narrow and cannot scroll sideways, so a long zone name can be cut off; the tooltip
  // set below shows it in full.
  zones = Place<QListWidget>(settingsPanel, QStringLiteral("选择列表框_收货区"), 72, 220, 126, 102);
  zones->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const QString& zone : {QStringLiteral("所有等待接手任务"), QStringLiteral("1-30元专区"),
                              QStringLiteral("31-100元专区"), QStringLiteral("101以上专区")}) {
    auto* item = new QListWidgetItem(zone, zones);
    // The user-checkable flag alone draws no box; the explicit Unchecked state that follows is
    // what makes Qt show the check indicator.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setToolTip(zone);
  }
  // Parented to the settings panel, not to a frame; the layout later sets its top to the panel
  // height minus 40.
  saveButton = Button(settingsPanel, QStringLiteral("按钮_登陆"), QStringLiteral("保存配置"), 347, 449, 125, 26);

  // From here on the coordinates count from countFrame's corner, not from the panel's.
  Label(countFrame, QStringLiteral("标签5"), QStringLiteral("要抢任务数："), 29, 68, 72, 16);
  targetCount = Place<QLineEdit>(countFrame, QStringLiteral("编辑框_要抢任务数"), 101, 64, 81, 20);
  Label(countFrame, QStringLiteral("标签1"), QStringLiteral("已抢任务数:"), 211, 59, 184, 24);
  // The user's edits of this field are reported separately from the engine's own count changes.
  grabbedCount = Place<QLineEdit>(countFrame, QStringLiteral("编辑框_已抢任务数"), 283, 59, 112, 24);
  // The run of spaces in the caption leaves the gap that delaySeconds fills. The caption also
  // holds two spaces in a row, so Build hands it to DrawCaptionInCells.
  delayEnabled = CheckBox(countFrame, QStringLiteral("选择框_延迟"),
                          QStringLiteral("延迟/秒       此处如果选择系统不自动智能延迟根据你设的来延迟"), 361, 22,
                          381, 24);
  Label(countFrame, QStringLiteral("标签3"), QStringLiteral("推荐软件智能刷新延迟速度会更快不选择此处"), 421, 42,
        256, 24);
  // The delay field sits in the gap of the check box's caption, above it.
  delaySeconds = Place<QLineEdit>(countFrame, QStringLiteral("编辑框_延迟"), 421, 20, 41, 21);

  confirmPayment = CheckBox(optionsFrame, QStringLiteral("选择框_确认支付"), QStringLiteral("确认支付"), 211, 9, 80, 24);
  autoFilter = CheckBox(optionsFrame, QStringLiteral("选择框_自动过滤"),
                        QStringLiteral("自动过滤重复任务，对同一发布人一天内发布所有的任务只接     次"), 211, 28, 408,
                        24);
  // Placed over the gap in autoFilter's caption ("只接     次"). It is created after the check box,
  // so it is drawn above the check box and takes the clicks.
  perPublisherLimit = Place<QLineEdit>(optionsFrame, QStringLiteral("编辑框_次数"), 556, 26, 24, 23);
  soundAlert = CheckBox(optionsFrame, QStringLiteral("选择框_任务提示"),
                        QStringLiteral("接到任务后有提示音    自定义提示音"), 211, 53, 336, 24);
  // Like perPublisherLimit, this field fills the gap in soundAlert's caption, placed at x 436
  // after the "自定义提示音" text.
  soundPath = Place<QLineEdit>(optionsFrame, QStringLiteral("编辑框_提示音路径"), 436, 52, 159, 23);
  chooseSoundButton =
      Button(optionsFrame, QStringLiteral("按钮_选择声音文件"), QStringLiteral("选择声音文件"), 598, 53, 81, 24);
  praiseNowText =
      CheckBox(optionsFrame, QStringLiteral("选择框_马上带字好评"), QStringLiteral("马上带字好评"), 210, 85, 104, 24);
  praiseNowNoText = CheckBox(optionsFrame, QStringLiteral("选择框_马上不带字好评"), QStringLiteral("马上不带字好评"),
                             318, 85, 104, 24);
  praiseDay1Text = CheckBox(optionsFrame, QStringLiteral("选择框_一天后带字好评"), QStringLiteral("一天后带字好评"),
                            426, 85, 104, 24);
  praiseDay2Text = CheckBox(optionsFrame, QStringLiteral("选择框_二天后带字好评"), QStringLiteral("二天后带字好评"),
                            534, 85, 104, 24);
  praiseDay3Text = CheckBox(optionsFrame, QStringLiteral("选择框_三天后带字好评"), QStringLiteral("三天后带字好评"),
                            641, 85, 104, 24);

  Label(blacklistFrame, QStringLiteral("标签20"),
        QStringLiteral("发布方黑名单（不再接黑名单中发布方的任务，添加多个发布方请用英文逗号或中文逗号分开，如：张三，李四）"),
        8, 36, 640, 16);
  // A single line of free text; the label tells the user to separate names with ASCII or Chinese
  // commas.
  publisherBlacklist = Place<QLineEdit>(blacklistFrame, QStringLiteral("编辑框_过滤"), 13, 52, 632, 23);
}

void MainWindowForm::BuildWorkPages() {
  // Page "抢任务".
  QGroupBox* workPanel = pagePanels[1];
  workButtonsFrame = Frame(workPanel, QStringLiteral("分组框3"), 8, 11, 736, 73);
  // The "&W" makes Alt+W press the button, and the ampersand is not shown.
  startButton = Button(workButtonsFrame, QStringLiteral("按钮_开始"), QStringLiteral("开始工作(&W)"), 24, 20, 74, 41);
  clearLogButton = Button(workButtonsFrame, QStringLiteral("按钮_清除"), QStringLiteral("清空记录(&F)"), 144, 20, 74, 41);
  // The layout later resizes this log and the accepted list together; their widths come from
  // accountFrame.
  activityLog = Place<QTextEdit>(workPanel, QStringLiteral("超级编辑框1"), 8, 89, 736, 395);

  // Page "已接任务".
  QGroupBox* acceptedPanel = pagePanels[2];
  acceptedButtonsFrame = Frame(acceptedPanel, QStringLiteral("分组框10"), 8, 12, 736, 73);
  clearAcceptedButton =
      Button(acceptedButtonsFrame, QStringLiteral("按钮1"), QStringLiteral("清空记录"), 24, 20, 74, 41);
  acceptedList = Place<QTextEdit>(acceptedPanel, QStringLiteral("超级编辑框2"), 6, 92, 741, 395);

  // Page "网页查看".
  QGroupBox* webPanel = pagePanels[3];
  webView = Place<WebViewHost>(webPanel, QStringLiteral("网页框1"), 4, 10, 352, 199);
  openInsideButton = Button(webPanel, QStringLiteral("按钮2"), QStringLiteral("内部打开网页"), 40, 216, 80, 32);
  openOutsideButton = Button(webPanel, QStringLiteral("按钮3"), QStringLiteral("外部打开网页"), 144, 216, 80, 32);

  // Pasted formatting is dropped in both logs, and lines wrap at the widget edge, so a long line
  // never needs a horizontal scroll bar.
  for (QTextEdit* log : {activityLog, acceptedList}) {
    log->setAcceptRichText(false);
    log->setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of typing a TAB into the log.
    log->setTabChangesFocus(true);
  }

  // Only the panel of the current page shows.
  auto showPanel = [this](int index) {
    // Exactly one panel is visible for a valid index. An index of −1 would hide all of them, but
    // with four tabs added the index starts at 0.
    for (int i = 0; i < static_cast<int>(pagePanels.size()); ++i) pagePanels[i]->setVisible(i == index);
  };
  // The tab control is the connection's context object, so the connection ends when the tab
  // control is destroyed.
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, showPanel);
  // currentChanged already fired during addTab, before this connection existed. Until this call
  // all four panels are visible, stacked on the tab control.
  showPanel(tabs->currentIndex());
}

void MainWindowForm::BuildMenus(QMainWindow& window) {
  // Menus.
  helpMenu = window.menuBar()->addMenu(QStringLiteral("帮助"));
  helpMenu->setObjectName(QStringLiteral("帮助"));
  helpAction = helpMenu->addAction(QStringLiteral("使用帮助"));
  aboutMenu = window.menuBar()->addMenu(QStringLiteral("关于"));
  aboutMenu->setObjectName(QStringLiteral("关于"));
  contactAction = aboutMenu->addAction(QStringLiteral("联系QQ"));
  mailAction = aboutMenu->addAction(QStringLiteral("发邮件"));
  homePageAction = aboutMenu->addAction(QStringLiteral("作者网站"));
  aboutMenu->addSeparator();
  aboutProgramAction = aboutMenu->addAction(QStringLiteral("关于本程序…"));
  toolsMenu = window.menuBar()->addMenu(QStringLiteral("工具"));
  toolsMenu->setObjectName(QStringLiteral("工具"));
  adaptivePacingAction = toolsMenu->addAction(QStringLiteral("自适应刷新"));
  adaptivePacingAction->setObjectName(QStringLiteral("菜单_自适应刷新"));
  // Being checkable lets the action hold an on/off state, which the window reads as a setting.
  adaptivePacingAction->setCheckable(true);
  adaptivePacingAction->setToolTip(
      QStringLiteral("平台限速后，按学到的速度在限速线下刷新，不再反复触发2秒的限速等待"));
  notifySettingsAction = toolsMenu->addAction(QStringLiteral("通知设置..."));
  notifySettingsAction->setObjectName(QStringLiteral("菜单_通知设置"));
  // NetworkSettings inserts its "网络设置..." item in front of this action, so this object name and
  // pointer must stay stable.
  statisticsAction = toolsMenu->addAction(QStringLiteral("运行统计"));
  statisticsAction->setObjectName(QStringLiteral("菜单_运行统计"));
}

std::vector<QWidget*> MainWindowForm::TabChain() const {
  // Labels, frames and the web view are not in the chain; every listed pointer must already be
  // built, so this is only valid after Build's page steps.
  return {
      // 任务配置: the account rows, the deposit row with the delay on its right, the
      // counts, the zone list left of the options, the blacklist, the save button.
      userName, password, shopArea, takerAccount, depositMin, depositMax, delayEnabled, delaySeconds, targetCount,
      grabbedCount, zones, confirmPayment, autoFilter, perPublisherLimit, soundAlert, soundPath, chooseSoundButton,
      praiseNowText, praiseNowNoText, praiseDay1Text, praiseDay2Text, praiseDay3Text, publisherBlacklist, saveButton,
      // 抢任务 and 已接任务: the buttons above their log.
      startButton, clearLogButton, activityLog, clearAcceptedButton, acceptedList,
      // 网页查看: the layout puts "外部打开网页" left of "内部打开网页".
      openOutsideButton, openInsideButton};
}

}  // namespace velkor::app
