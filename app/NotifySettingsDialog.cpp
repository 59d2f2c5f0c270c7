// SPDX-License-Identifier: MIT
#include "NotifySettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "notify/TestNotification.h"

namespace velkor::app {
namespace {

// Names the widget and hands it back with its own type, so each control can be created and named
// inside one member initializer.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// Password echo mode masks what is typed; the constructor turns it on for the webhook header and
// the mail password.
QLineEdit* LineEdit(const QString& name, const QString& placeholder, bool secret = false) {
  auto* edit = Named(new QLineEdit, name);
  edit->setPlaceholderText(placeholder);
  if (secret) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// toStdString yields UTF-8, which is the encoding FieldSettings promises for every text field.
std::string Utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// The widgets start without a parent; the QVBoxLayout built on this dialog reparents them when
// they are added, so the dialog owns and deletes them. The stored settings are loaded only at the
// end, once every field exists.
NotifySettingsDialog::NotifySettingsDialog(std::filesystem::path settingsFile, settings::PasswordStore& secrets,
                                           notify::ChannelOptions channelOptions, QWidget* parent)
    : QDialog(parent),
      m_file(std::move(settingsFile)),
      m_secrets(secrets),
      m_channelOptions(std::move(channelOptions)),
      m_webhook(LineEdit(QStringLiteral("编辑框_Webhook"), QStringLiteral("https://ntfy.sh/我的主题"))),
      m_webhookHeader(LineEdit(QStringLiteral("编辑框_Webhook头"), QStringLiteral("Authorization: Bearer 令牌"), true)),
      m_mailServer(LineEdit(QStringLiteral("编辑框_邮件服务器"), QStringLiteral("smtps://smtp.example.com"))),
      m_mailUser(LineEdit(QStringLiteral("编辑框_邮件用户"), QStringLiteral("me@example.com"))),
      m_mailPassword(LineEdit(QStringLiteral("编辑框_邮件密码"), QString(), true)),
      m_mailRecipients(LineEdit(QStringLiteral("编辑框_邮件收件人"), QStringLiteral("多个地址用逗号分开"))),
      m_desktop(Named(new QCheckBox(QStringLiteral("桌面通知")), QStringLiteral("选择框_桌面通知"))),
      m_unreachableMinutes(Named(new QSpinBox, QStringLiteral("数值框_失联分钟"))),
      m_testButton(Named(new QPushButton(QStringLiteral("发送测试通知")), QStringLiteral("按钮_发送测试通知"))),
      m_status(Named(new QLabel, QStringLiteral("标签_通知状态"))) {
  setWindowTitle(QStringLiteral("通知设置"));
  setMinimumWidth(460);
  // The range is set before ShowSettings runs, so a stored value outside
  // 1..kMostUnreachableMinutes is clamped by QSpinBox::setValue rather than shown as it is.
  m_unreachableMinutes->setRange(1, notify::kMostUnreachableMinutes);
  m_unreachableMinutes->setSuffix(QStringLiteral(" 分钟"));
  // Plain text, so an error message from saving or a test send is never read as rich-text markup.
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Webhook"), m_webhook);
  form->addRow(QStringLiteral("Webhook头"), m_webhookHeader);
  form->addRow(QStringLiteral("邮件服务器"), m_mailServer);
  form->addRow(QStringLiteral("邮件用户"), m_mailUser);
  form->addRow(QStringLiteral("邮件密码"), m_mailPassword);
  form->addRow(QStringLiteral("邮件收件人"), m_mailRecipients);
  form->addRow(QString(), m_desktop);
  form->addRow(QStringLiteral("失联分钟"), m_unreachableMinutes);
  m_unreachableMinutes->setToolTip(QStringLiteral("平台连续这么久没有回答时发出通知"));

  auto* note = new QLabel(
      QStringLiteral("Webhook头和邮件密码保存在系统的密钥环里；没有密钥环时保存在设置文件中（只有您本人可读）。"));
  note->setWordWrap(true);

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(m_testButton, QDialogButtonBox::ActionRole);
  QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("按钮_保存通知设置"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("按钮_取消通知设置"));
  // Only Save decides whether the dialog closes: the button box's accepted signal is not
  // connected. A refused save therefore leaves the dialog open with the user's entries intact.
  connect(save, &QPushButton::clicked, this, &NotifySettingsDialog::Save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_testButton, &QPushButton::clicked, this, &NotifySettingsDialog::SendTest);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(m_status);
  layout->addWidget(buttons);

  ShowSettings(notify::LoadNotifySettings(m_file, m_secrets));
}

// The stop request reaches the stop_token that SendTestNotification receives, so the join below
// returns promptly. A worker that sees the stop posts nothing back to the dialog.
NotifySettingsDialog::~NotifySettingsDialog() {
  m_testThread.request_stop();
  if (m_testThread.joinable()) m_testThread.join();
}

notify::NotifySettings NotifySettingsDialog::FieldSettings() const {
  notify::NotifySettings s;
  s.webhookUrl = Utf8(m_webhook);
  s.webhookHeader = Utf8(m_webhookHeader);
  s.mailServer = Utf8(m_mailServer);
  s.mailUser = Utf8(m_mailUser);
  s.mailPassword = Utf8(m_mailPassword);
  s.mailRecipients = Utf8(m_mailRecipients);
  s.desktop = m_desktop->isChecked();
  // QSpinBox keeps its value inside its range, so the result always lies within
  // 1..kMostUnreachableMinutes.
  s.unreachableMinutes = m_unreachableMinutes->value();
  return s;
}

void NotifySettingsDialog::ShowSettings(const notify::NotifySettings& s) {
  m_webhook->setText(QString::fromStdString(s.webhookUrl));
  m_webhookHeader->setText(QString::fromStdString(s.webhookHeader));
  m_mailServer->setText(QString::fromStdString(s.mailServer));
  m_mailUser->setText(QString::fromStdString(s.mailUser));
  m_mailPassword->setText(QString::fromStdString(s.mailPassword));
  m_mailRecipients->setText(QString::fromStdString(s.mailRecipients));
  m_desktop->setChecked(s.desktop);
  m_unreachableMinutes->setValue(s.unreachableMinutes);
}

// saved carries the same settings that SaveNotifySettings just wrote and is emitted before accept
// closes the dialog. On failure nothing is emitted, and the error appears in red in the status
// line.
void NotifySettingsDialog::Save() {
  const notify::NotifySettings s = FieldSettings();
  const notify::NotifySaveResult result = notify::SaveNotifySettings(m_file, s, m_secrets);
  if (!result.ok) {
    ShowStatus(QString::fromStdString(result.error), true);
    return;
  }
  emit saved(s);
  accept();
}

// The fields are read here, on the dialog's thread, and copied into the worker together with the
// channel options, so the worker never touches a widget.
void NotifySettingsDialog::SendTest() {
  // The button stays off until the previous send has ended, so this join never waits.
  if (m_testThread.joinable()) m_testThread.join();
  m_testButton->setEnabled(false);
  ShowStatus(QStringLiteral("正在发送测试通知……"), false);
  // QPointer becomes null once the dialog is destroyed; it is checked on the dialog's thread when
  // the queued call runs.
  QPointer<NotifySettingsDialog> self(this);
  m_testThread = std::jthread([self, settings = FieldSettings(), options = m_channelOptions](std::stop_token stop) {
    const notify::TestNotificationResult result = notify::SendTestNotification(settings, options, stop);
    // A stop is requested only by the destructor, so there is no dialog left to report to.
    if (stop.stop_requested()) return;
    // Delivered on the dialog's thread; dropped with the dialog if it is gone by then.
    QMetaObject::invokeMethod(
        self,
        [self, ok = result.ok, message = QString::fromStdString(result.message)] {
          if (self) self->TestDone(ok, message);
        },
        Qt::QueuedConnection);
  });
}

// Runs on the dialog's thread through the queued call. It re-enables the button that SendTest
// disabled, which is what lets the next SendTest join without waiting.
void NotifySettingsDialog::TestDone(bool ok, const QString& message) {
  m_testButton->setEnabled(true);
  ShowStatus(message, !ok);
  emit testFinished(ok, message);
}

// A problem is shown in red; any other text clears the style sheet back to the default colour. For
// example, a refused save is red, while "正在发送测试通知……" is not.
void NotifySettingsDialog::ShowStatus(const QString& text, bool problem) {
  m_status->setStyleSheet(problem ? QStringLiteral("color: #c00000;") : QString());
  m_status->setText(text);
}

}  // namespace velkor::app
