// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "Dialogs.h"
#include "GbkConversion.h"
#include "LogView.h"
#include "MainWindowLayout.h"
#include "SettingsBinding.h"
#include "WindowFont.h"
#include "WebViewHost.h"
#include "grabbing/PacingMemory.h"
#include "settings/SettingsFile.h"
#include "settings/StorableValue.h"

namespace velkor::app {

namespace {

bool IsWebAddress(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

MainWindow::MainWindow(MainWindowConfig config, engine::LiveSettings& live, Dialogs& dialogs,
                       settings::PasswordStore& passwords, QWidget* parent)
    : QMainWindow(parent), m_config(std::move(config)), m_dialogs(dialogs), m_passwords(passwords) {
  setObjectName(QStringLiteral("主窗口"));
  setWindowTitle(QStringLiteral("Velkor维柯网抢任务系统V3.0"));
  setFont(WindowFont());

  m_form.Build(*this);
  m_binding = std::make_unique<SettingsBinding>(m_form, live);
  m_form.central->installEventFilter(this);
  ConnectCommands();

  // Below the design size the fixed places would overlap; above it the layout rules hold.
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);
  move(50, 50);

  m_form.shopArea->setCurrentIndex(0);
  // Item 0 is the current item, but nothing is chosen yet: it must not be drawn
  // highlighted as if the user had picked it.
  m_form.zones->selectionModel()->setCurrentIndex(m_form.zones->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  m_form.tabs->setCurrentIndex(0);
  LoadSettingsIntoControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectCommands() {
  connect(m_form.startButton, &QPushButton::clicked, this, &MainWindow::startClicked);
  connect(m_form.grabbedCount, &QLineEdit::textEdited, this, &MainWindow::grabbedCountEdited);
  connect(m_form.saveButton, &QPushButton::clicked, this, &MainWindow::SaveSettingsClicked);
  connect(m_form.chooseSoundButton, &QPushButton::clicked, this, &MainWindow::ChooseSoundFileClicked);
  connect(m_form.clearLogButton, &QPushButton::clicked, m_form.activityLog, &QTextEdit::clear);
  connect(m_form.clearAcceptedButton, &QPushButton::clicked, m_form.acceptedList, &QTextEdit::clear);
  connect(m_form.openInsideButton, &QPushButton::clicked, this, &MainWindow::OpenInsideClicked);
  connect(m_form.openOutsideButton, &QPushButton::clicked, this, &MainWindow::OpenOutsideClicked);
  connect(m_form.helpAction, &QAction::triggered, this, &MainWindow::HelpClicked);
  connect(m_form.aboutProgramAction, &QAction::triggered, this, &MainWindow::AboutProgramClicked);
  connect(m_form.notifySettingsAction, &QAction::triggered, this, &MainWindow::notifySettingsRequested);
  connect(m_form.statisticsAction, &QAction::triggered, this, &MainWindow::statisticsRequested);
  // Turned on by the user: a notice says where the pacing will start, from what the run
  // directory remembers of this platform's pace.
  connect(m_form.adaptivePacingAction, &QAction::triggered, this, [this](bool checked) {
    if (!checked) return;
    const grabbing::PacingMemory memory(m_config.settingsFile.parent_path(), m_config.platformBaseUrl.toStdString());
    AppendNotice(QString::fromStdString(grabbing::PacingMemoryNotice(memory.Recall())) + QStringLiteral("\r\n"));
  });

  const std::array<std::pair<QAction*, QUrl>, 3> links = {{
      {m_form.contactAction, m_config.about.ContactUrl()},
      {m_form.mailAction, m_config.about.MailUrl()},
      {m_form.homePageAction, m_config.about.HomePageUrl()},
  }};
  // An item without a configured target is left out rather than shown dead.
  for (const auto& [action, url] : links) {
    action->setVisible(url.isValid() && !url.isEmpty());
    connect(action, &QAction::triggered, this, [url = url] { QDesktopServices::openUrl(url); });
  }
}

void MainWindow::LoadSettingsIntoControls() {
  m_binding->Show(settings::LoadSettings(m_config.settingsFile, m_passwords));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The central widget's size is the client area below the menu bar. A minimised
  // window has none; the pass after restoring lays everything out again.
  if (watched == m_form.central && event->type() == QEvent::Resize && !isMinimized()) {
    ApplyMainWindowLayout(m_form, m_form.central->width(), m_form.central->height());
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window hides in the exit sequence, after the tray icon has gone.
  event->ignore();
  emit exitRequested();
}

QUrl MainWindow::LoginPageUrl() const {
  return QUrl(m_config.platformBaseUrl + QStringLiteral("/platform/login.asp?chuli=login"));
}

QString MainWindow::HelpText() {
  return QStringLiteral(
      "1.配置\r\n   在配置界面填入信息，保存。\r\n\r\n2.运行\r\n   点击抢任务按钮开始\r\n   抢任务过程中可以修改配置，"
      "保存后生效\r\n   抢到任务后，右下角图标会闪烁20下，弹出汽泡提示6秒.\t\r\n\r\n3.如果抢不到任务\r\n  "
      "首先看看配置对不对"
      "，店铺和收货方式是否选好，好评方式是否勾选，担保金范围是否合适。\r\n  再看看“抢任务”页的记录，"
      "是否登录成功、是否在扫描。\r\n\r\n4.退出\r\n   关闭窗口，或在托盘图标的右键菜单中选择“退出程序”。");
}

void MainWindow::RestoreFromTray() {
  showNormal();
  raise();
  activateWindow();
}

void MainWindow::MinimiseFromTray() { showMinimized(); }

void MainWindow::SaveSettingsClicked() {
  const settings::Settings values = m_binding->FromControls();
  // Once the required fields are there, a value the file would give back changed (a
  // character GBK lacks is already "?" in the GBK record) is refused before anything is
  // written; the required fields keep their own boxes, first.
  if (!values.userName.empty() && !values.password.empty() && !values.takerAccount.empty()) {
    if (const std::vector<std::string> refusals = m_binding->TypedRefusals(); !refusals.empty()) {
      m_dialogs.ShowMessage(QStringLiteral("信息："), QString::fromStdString(settings::RefusalBoxText(refusals)));
      return;
    }
  }
  const settings::SaveResult result = settings::SaveSettings(m_config.settingsFile, values, m_passwords);
  if (result.passwordInFile && !m_passwordInFileLogged) {
    m_passwordInFileLogged = true;
    AppendNotice(QStringLiteral("没有可用的系统密钥环，密码保存在配置文件Configuration.dll中（只有本用户可读）。\r\n"));
  }
  for (const settings::MessageBoxText& box : result.messages) {
    m_dialogs.ShowMessage(FromGbk(box.title), FromGbk(box.text));
  }
}

void MainWindow::ChooseSoundFileClicked() {
  const std::optional<QString> chosen = m_dialogs.ChooseOpenFile(
      QDir::currentPath() + QStringLiteral("/WAV"), QStringLiteral("文本文件（*.WAV）(*.WAV)"));
  if (chosen) m_form.soundPath->setText(*chosen);
}

void MainWindow::OpenInsideClicked() {
  showMaximized();
  if (!WebViewHost::BrowserCanStart()) {
    m_dialogs.ShowMessage(QStringLiteral("信息："),
                          QStringLiteral("以root身份运行时无法使用内部网页，请用“外部打开网页”，或以普通用户运行本程序。"));
    return;
  }
  const WebViewHost::NavigateResult shown = m_form.webView->Navigate(LoginPageUrl());
  if (!shown.shown) {
    m_dialogs.ShowMessage(QStringLiteral("信息："), QStringLiteral("无法加载内部网页组件（") + shown.error +
                                                       QStringLiteral("），请用“外部打开网页”。"));
  }
}

void MainWindow::OpenOutsideClicked() {
  // Only a web address goes to the desktop's opener, never another kind of link.
  const QUrl url = LoginPageUrl();
  if (IsWebAddress(url)) QDesktopServices::openUrl(url);
}

void MainWindow::HelpClicked() { m_dialogs.ShowMessage(QStringLiteral("信息："), HelpText()); }

void MainWindow::AboutProgramClicked() {
  m_dialogs.ShowMessage(QStringLiteral("关于本程序"), m_config.program.Text(), Dialogs::Icon::Program);
}

void MainWindow::AppendNotice(const QString& line) { AppendColouredText(*m_form.activityLog, line, Colour::Notice); }

}  // namespace velkor::app
