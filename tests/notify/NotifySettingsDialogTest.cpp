// SPDX-License-Identifier: MIT
// The dialog "通知设置...": filled, saved and opened again; a refusal shown in the dialog;
// the test send running beside a window that stays responsive.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/NotifySettingsDialog.h"
#include "support/TempDir.h"
#include "tests/app/TypeText.h"
#include "text/Encoding.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::app {

// QtTest runs each private slot as a test, with init before it and cleanup after it, so every test
// gets a fresh temporary directory.
class NotifySettingsDialogTest : public QObject {
  Q_OBJECT

 private:
  // The dialog reads and writes the settings file at this path inside the temporary directory.
  std::filesystem::path File() const { return m_dir->path() / "Configuration.dll"; }

  // Looks a child up by objectName. qFatal stops the run when the name is missing, so a renamed
  // widget fails loudly instead of through a null pointer.
  template <typename Widget>
  static Widget* Find(QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromUtf8(name));
    if (widget == nullptr) qFatal("no widget %s", name);
    return widget;
  }

  // Clears the field, then types through TypeText, so the dialog gets real key input rather than a
  // direct setText.
  static void Type(QDialog& dialog, const char* field, const QString& text) {
    QLineEdit* edit = Find<QLineEdit>(dialog, field);
    edit->clear();
    app::testing::TypeText(edit, text);
  }

  // Reads in binary mode, so GBK bytes and CRLF line ends come back unchanged.
  static std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::unique_ptr<velkor::testing::TempDir> m_dir;

 private slots:
  void init() { m_dir = std::make_unique<velkor::testing::TempDir>(); }
  void cleanup() { m_dir.reset(); }

  void FilledSavedAndOpenedAgainShowsTheSameSettings() {
    settings::MemoryPasswordStore store;
    {
      NotifySettingsDialog dialog(File(), store);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      // A new file shows the default of five minutes.
      QCOMPARE(Find<QSpinBox>(dialog, "数值框_失联分钟")->value(), 5);
      // Both secret fields are masked.
      QCOMPARE(Find<QLineEdit>(dialog, "编辑框_Webhook头")->echoMode(), QLineEdit::Password);
      QCOMPARE(Find<QLineEdit>(dialog, "编辑框_邮件密码")->echoMode(), QLineEdit::Password);
      Type(dialog, "编辑框_Webhook", QStringLiteral("https://ntfy.sh/维柯"));
      Type(dialog, "编辑框_Webhook头", QStringLiteral("Authorization: Bearer tk-9"));
      Type(dialog, "编辑框_邮件服务器", QStringLiteral("smtp://smtp.example.com:587"));
      Type(dialog, "编辑框_邮件用户", QStringLiteral("me@example.com"));
      Type(dialog, "编辑框_邮件密码", QStringLiteral("密码pw"));
      Type(dialog, "编辑框_邮件收件人", QStringLiteral("a@example.org,b@example.org"));
      // On its box: the form stretches the check box far beyond its text.
      QCheckBox* desktop = Find<QCheckBox>(dialog, "选择框_桌面通知");
      QTest::mouseClick(desktop, Qt::LeftButton, {}, QPoint(6, desktop->height() / 2));
      Find<QSpinBox>(dialog, "数值框_失联分钟")->setValue(9);
      QSignalSpy saved(&dialog, &NotifySettingsDialog::saved);
      QTest::mouseClick(Find<QPushButton>(dialog, "按钮_保存通知设置"), Qt::LeftButton);
      QCOMPARE(saved.count(), 1);
      // A successful save also accepts the dialog.
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const std::string bytes = FileBytes(File());
    // The memory store takes the header, so its token must not appear in the file.
    QVERIFY(bytes.find("tk-9") == std::string::npos);
    // The file is GBK with CRLF line ends. The failure message converts it to UTF-8 so it can be
    // read.
    QVERIFY2(bytes.find(text::Utf8ToGbk("桌面通知=真\r\n失联分钟=9\r\n")) != std::string::npos,
             text::GbkToUtf8(bytes).c_str());

    // A second dialog on the same file and store must show every saved value, secrets included.
    NotifySettingsDialog again(File(), store);
    QCOMPARE(Find<QLineEdit>(again, "编辑框_Webhook")->text(), QStringLiteral("https://ntfy.sh/维柯"));
    QCOMPARE(Find<QLineEdit>(again, "编辑框_Webhook头")->text(), QStringLiteral("Authorization: Bearer tk-9"));
    QCOMPARE(Find<QLineEdit>(again, "编辑框_邮件服务器")->text(), QStringLiteral("smtp://smtp.example.com:587"));
    QCOMPARE(Find<QLineEdit>(again, "编辑框_邮件用户")->text(), QStringLiteral("me@example.com"));
    QCOMPARE(Find<QLineEdit>(again, "编辑框_邮件密码")->text(), QStringLiteral("密码pw"));
    QCOMPARE(Find<QLineEdit>(again, "编辑框_邮件收件人")->text(), QStringLiteral("a@example.org,b@example.org"));
    QVERIFY(Find<QCheckBox>(again, "选择框_桌面通知")->isChecked());
    QCOMPARE(Find<QSpinBox>(again, "数值框_失联分钟")->value(), 9);
  }

  void ARefusedValueIsNamedInTheDialogAndNothingIsWritten() {
    settings::MemoryPasswordStore store;
    NotifySettingsDialog dialog(File(), store);
    // An emoji has no place in the file's encoding, so the save is refused.
    Type(dialog, "编辑框_邮件用户", QStringLiteral("me😀@example.com"));
    QSignalSpy saved(&dialog, &NotifySettingsDialog::saved);
    QTest::mouseClick(Find<QPushButton>(dialog, "按钮_保存通知设置"), Qt::LeftButton);
    QCOMPARE(saved.count(), 0);
    // The status label names the refused field first.
    QVERIFY(Find<QLabel>(dialog, "标签_通知状态")->text().startsWith(QStringLiteral("「邮件用户」")));
    QVERIFY(!std::filesystem::exists(File()));
  }

  void TheTestSendRunsBesideTheWindowAndReportsItsOutcome() {
    receiver::WebhookReceiver receiver;
    QVERIFY(receiver.Start());
    // The held request keeps the test send pending, so responsiveness can be checked meanwhile.
    receiver.Hang(true);
    settings::MemoryPasswordStore store;
    NotifySettingsDialog dialog(File(), store);
    Type(dialog, "编辑框_Webhook", QString::fromStdString(receiver.Url()));
    QPushButton* test = Find<QPushButton>(dialog, "按钮_发送测试通知");
    QSignalSpy finished(&dialog, &NotifySettingsDialog::testFinished);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(test, Qt::LeftButton);
    // The click returns within 500ms, so the send runs beside the GUI thread rather than on it.
    QVERIFY2(clock.elapsed() < 500, "the click waited for the receiver");
    // The button stays disabled while a send is running.
    QVERIFY(!test->isEnabled());
    QVERIFY(receiver.WaitForHeld(1, std::chrono::seconds(5)));
    // The window still handles events while the receiver holds the request.
    Type(dialog, "编辑框_邮件用户", QStringLiteral("typed meanwhile"));
    QCOMPARE(Find<QLineEdit>(dialog, "编辑框_邮件用户")->text(), QStringLiteral("typed meanwhile"));
    receiver.Hang(false);
    // QTRY polls while processing events, which lets the finished signal arrive.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    // The first argument of testFinished tells success.
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(Find<QLabel>(dialog, "标签_通知状态")->text(), QStringLiteral("测试通知已发出：Webhook。"));
    QVERIFY(test->isEnabled());

    // The next request is answered with 500, so the second send reports a failure.
    receiver.AnswerWith(500);
    QTest::mouseClick(test, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    QCOMPARE(Find<QLabel>(dialog, "标签_通知状态")->text(),
             QStringLiteral("测试通知发送失败。Webhook：接收方回答 HTTP 500"));
  }

  void ClosingDuringAHungTestSendIsPrompt() {
    receiver::WebhookReceiver receiver;
    QVERIFY(receiver.Start());
    receiver.Hang(true);
    settings::MemoryPasswordStore store;
    // Kept on the heap so its destruction can be timed on its own.
    auto dialog = std::make_unique<NotifySettingsDialog>(File(), store);
    Type(*dialog, "编辑框_Webhook", QString::fromStdString(receiver.Url()));
    QTest::mouseClick(Find<QPushButton>(*dialog, "按钮_发送测试通知"), Qt::LeftButton);
    QVERIFY(receiver.WaitForHeld(1, std::chrono::seconds(5)));
    QElapsedTimer clock;
    clock.start();
    // Destroying the dialog while the request is held must finish within a second.
    dialog.reset();
    QVERIFY2(clock.elapsed() < 1000, "closing waited for the receiver");
  }
};

}  // namespace velkor::app

// Creates the application and runs the slots. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(velkor::app::NotifySettingsDialogTest)
#include "NotifySettingsDialogTest.moc"
