// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace velkor::app {

class WebViewHost;

// The controls of the main window at their design-time places, without automatic
// layout: the size-change rules move them (MainWindowLayout). Every control carries
// its Chinese name as objectName; tests and the rest of the window find it by that.
struct MainWindowForm {
  // Builds every control and the menu bar on the window. The tray icon's menu
  // "托盘菜单" belongs to the tray icon, not to the menu bar.
  void Build(QMainWindow& window);

  // The controls that take the keyboard, in the order Tab visits them: page by page, each
  // page top to bottom and left to right as the controls stand after the first layout.
  [[nodiscard]] std::vector<QWidget*> TabChain() const;

  QWidget* central = nullptr;
  QTabWidget* tabs = nullptr;                 // 高级选择夹1
  std::array<QWidget*, 4> pages{};            // the tab pages; the panels stand above them
  std::array<QGroupBox*, 4> pagePanels{};     // 分组框1, 分组框2, 分组框4, 分组框9

  // Page "任务配置".
  QGroupBox* accountFrame = nullptr;          // 分组框5
  QGroupBox* countFrame = nullptr;            // 分组框6
  QGroupBox* optionsFrame = nullptr;          // 分组框7
  QGroupBox* blacklistFrame = nullptr;        // 分组框8
  QLineEdit* userName = nullptr;              // 编辑框_用户名
  QLineEdit* password = nullptr;              // 编辑框_密码
  QComboBox* shopArea = nullptr;              // 组合框_店铺
  QLineEdit* takerAccount = nullptr;          // 编辑框_小号
  QLineEdit* depositMin = nullptr;            // 编辑框_担保金大于等于
  QLineEdit* depositMax = nullptr;            // 编辑框_担保金小于等于
  QListWidget* zones = nullptr;               // 选择列表框_收货区
  QPushButton* saveButton = nullptr;          // 按钮_登陆
  QLineEdit* targetCount = nullptr;           // 编辑框_要抢任务数
  QLineEdit* grabbedCount = nullptr;          // 编辑框_已抢任务数
  QCheckBox* delayEnabled = nullptr;          // 选择框_延迟
  QLineEdit* delaySeconds = nullptr;          // 编辑框_延迟
  QCheckBox* confirmPayment = nullptr;        // 选择框_确认支付
  QCheckBox* autoFilter = nullptr;            // 选择框_自动过滤
  QLineEdit* perPublisherLimit = nullptr;     // 编辑框_次数
  QCheckBox* soundAlert = nullptr;            // 选择框_任务提示
  QLineEdit* soundPath = nullptr;             // 编辑框_提示音路径
  QPushButton* chooseSoundButton = nullptr;   // 按钮_选择声音文件
  QCheckBox* praiseNowText = nullptr;         // 选择框_马上带字好评
  QCheckBox* praiseNowNoText = nullptr;       // 选择框_马上不带字好评
  QCheckBox* praiseDay1Text = nullptr;        // 选择框_一天后带字好评
  QCheckBox* praiseDay2Text = nullptr;        // 选择框_二天后带字好评
  QCheckBox* praiseDay3Text = nullptr;        // 选择框_三天后带字好评
  QLineEdit* publisherBlacklist = nullptr;    // 编辑框_过滤

  // Page "抢任务".
  QGroupBox* workButtonsFrame = nullptr;      // 分组框3
  QPushButton* startButton = nullptr;         // 按钮_开始
  QPushButton* clearLogButton = nullptr;      // 按钮_清除
  QTextEdit* activityLog = nullptr;           // 超级编辑框1

  // Page "已接任务".
  QGroupBox* acceptedButtonsFrame = nullptr;  // 分组框10
  QPushButton* clearAcceptedButton = nullptr; // 按钮1
  QTextEdit* acceptedList = nullptr;          // 超级编辑框2

  // Page "网页查看".
  WebViewHost* webView = nullptr;             // 网页框1
  QPushButton* openInsideButton = nullptr;    // 按钮2
  QPushButton* openOutsideButton = nullptr;   // 按钮3

  // Menus.
  QMenu* helpMenu = nullptr;                  // 帮助
  QAction* helpAction = nullptr;              // 使用帮助
  QMenu* aboutMenu = nullptr;                 // 关于
  QAction* contactAction = nullptr;           // 联系QQ
  QAction* mailAction = nullptr;              // 发邮件
  QAction* homePageAction = nullptr;          // 作者网站
  QAction* aboutProgramAction = nullptr;      // 关于本程序…
  // After the two menus of the design, so that theirs keep their places.
  QMenu* toolsMenu = nullptr;                 // 工具
  QAction* adaptivePacingAction = nullptr;    // 自适应刷新 (checkable; a setting, section 高级)
  QAction* notifySettingsAction = nullptr;    // 通知设置...
  QAction* statisticsAction = nullptr;        // 运行统计

 private:
  // The tab control, its four pages and the panels that stand on it.
  void BuildPages(QMainWindow& window);
  // The controls of "任务配置".
  void BuildSettingsPage();
  // The controls of "抢任务", "已接任务" and "网页查看", and the page switch.
  void BuildWorkPages();
  // 帮助, 关于 and 工具.
  void BuildMenus(QMainWindow& window);
};

}  // namespace velkor::app
