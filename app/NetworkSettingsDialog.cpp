// SPDX-License-Identifier: MIT
#include "NetworkSettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/ProxySettings.h"

namespace velkor::app {

// The line edits have no parent when created; adding them to the layout installed on this dialog
// makes them its children.
NetworkSettingsDialog::NetworkSettingsDialog(std::filesystem::path settingsFile, settings::PasswordStore& secrets,
                                             const QString& environmentProxy, QWidget* parent)
    : QDialog(parent),
      m_file(std::move(settingsFile)),
      m_secrets(secrets),
      m_proxy(new QLineEdit),
      m_password(new QLineEdit),
      m_status(new QLabel) {
  setWindowTitle(QStringLiteral("网络设置"));
  setMinimumWidth(460);
  m_proxy->setObjectName(QStringLiteral("编辑框_代理"));
  m_proxy->setPlaceholderText(QStringLiteral("http://127.0.0.1:3128 或 socks5h://proxy.example:1080"));
  m_password->setObjectName(QStringLiteral("编辑框_代理密码"));
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setPlaceholderText(QStringLiteral("代理地址带用户名时（http://用户名@主机:端口）"));
  m_status->setObjectName(QStringLiteral("标签_网络设置状态"));
  // Plain text keeps an error message or proxy address from being read as rich text markup.
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("代理"), m_proxy);
  form->addRow(QStringLiteral("代理密码"), m_password);
  auto* note = new QLabel(
      QStringLiteral("连接平台、校时和发送通知都经过这个代理；留空时按环境变量 http_proxy、https_proxy、all_proxy "
                     "决定（现在：%1），no_proxy 列出的主机直接连接。代理密码保存在系统的密钥环里；没有密钥环时"
                     "保存在设置文件中（只有您本人可读）。")
          .arg(environmentProxy.isEmpty() ? QStringLiteral("不用代理") : environmentProxy));
  note->setObjectName(QStringLiteral("标签_网络设置说明"));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);

  auto* buttons = new QDialogButtonBox;
  QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("按钮_保存网络设置"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("按钮_取消网络设置"));
  // Save is connected directly instead of the accept role, so a failed save keeps the dialog open.
  connect(save, &QPushButton::clicked, this, &NetworkSettingsDialog::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(m_status);
  layout->addWidget(buttons);

  // Both fields start from the stored setting; the password is looked up through the password
  // store passed in.
  const settings::ProxySetting current = settings::LoadProxySetting(m_file, &m_secrets);
  m_proxy->setText(QString::fromStdString(current.url));
  m_password->setText(QString::fromStdString(current.password));
}

settings::ProxySetting NetworkSettingsDialog::FieldSetting() const {
  // Only the address is trimmed; spaces in the password are kept as typed.
  return {m_proxy->text().trimmed().toStdString(), m_password->text().toStdString()};
}

void NetworkSettingsDialog::Save() {
  const settings::ProxySetting setting = FieldSetting();
  const settings::ProxySaveResult result = settings::SaveProxySetting(m_file, setting, m_secrets);
  // On failure the error shows in the status label and the dialog stays open with the fields
  // unchanged.
  if (!result.ok) {
    m_status->setText(QString::fromStdString(result.error));
    return;
  }
  // The signal is emitted before accept(), so receivers run while the dialog still exists;
  // accept() then closes it, and a dialog marked delete-on-close is deleted.
  emit saved(setting);
  accept();
}

}  // namespace velkor::app
