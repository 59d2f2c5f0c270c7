// SPDX-License-Identifier: MIT
#include "NetworkSettings.h"

#include <QAction>
#include <QMenu>

#include "MainWindow.h"

namespace velkor::app {

// Parented to the window, so it is deleted with it.
NetworkSettings::NetworkSettings(MainWindow& window, engine::LiveProxy& proxy, std::filesystem::path settingsFile,
                                 settings::PasswordStore& secrets, std::string platformUrl)
    : QObject(&window),
      m_window(window),
      m_proxy(proxy),
      m_file(std::move(settingsFile)),
      m_secrets(secrets),
      m_platformUrl(std::move(platformUrl)) {
  const MainWindowForm& form = window.form();
  auto* action = new QAction(QStringLiteral("网络设置..."), form.toolsMenu);
  action->setObjectName(QStringLiteral("菜单_网络设置"));
  // Inserted in front of 运行统计, so the new item sits right after "通知设置...".
  form.toolsMenu->insertAction(form.statisticsAction, action);
  connect(action, &QAction::triggered, this, &NetworkSettings::OpenDialog);
}

void NetworkSettings::OpenDialog() {
  // QPointer turns null once the WA_DeleteOnClose dialog is deleted, so the next call builds a
  // fresh dialog.
  if (m_dialog) {
    m_dialog->raise();
    m_dialog->activateWindow();
    return;
  }
  // Called with an empty setting, so the route comes from the process environment alone; it is
  // used only for the note text.
  const settings::ProxyRoute fromEnvironment =
      settings::ChooseProxy(m_platformUrl, {}, settings::ProcessEnvironment());
  m_dialog = new NetworkSettingsDialog(m_file, m_secrets, QString::fromStdString(fromEnvironment.shown), &m_window);
  m_dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The engine's live proxy changes only on a successful save, not on cancel.
  connect(m_dialog, &NetworkSettingsDialog::saved, this,
          [this](const settings::ProxySetting& setting) { m_proxy.Set(setting); });
  m_dialog->show();
}

}  // namespace velkor::app
