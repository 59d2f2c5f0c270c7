// SPDX-License-Identifier: MIT
// The window's notifications with the real engine against the fake platform and a real
// webhook receiver, both on 127.0.0.1: the menu command opens 通知设置, a saved webhook
// gets the next won task, and a refusing receiver is one notice line in the activity log.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "AppTestSuites.h"
#include "RecordingSound.h"
#include "RecordingTray.h"
#include "TypeText.h"
#include "EngineAtHand.h"
#include "WindowFixture.h"
#include "app/NotifySettingsDialog.h"
#include "app/QtEngineEvents.h"
#include "app/WindowNotifications.h"
#include "engine/Engine.h"
#include "engine/NotifyingEvents.h"
#include "support/RecordingClockSetter.h"
#include "tools/fake-platform/FakePlatform.h"
#include "tools/notify-receiver/WebhookReceiver.h"

namespace velkor::app::testing {

namespace {

using namespace std::chrono_literals;

// The program's pieces as main() puts them together, with short waits and a recorded clock.
struct NotifyingProgram {
  NotifyingProgram() {
    engine = std::make_unique<engine::Engine>(notifying, fixture.live(),
                                              ShortWaitsConfig(platform.baseUrl(), fixture.runDirectory()), clock);
    engine->LoadPublisherHistory();
    QObject::connect(&fixture.window(), &MainWindow::startClicked, [this] { engine->work().OnStartClicked(); });
  }

  ~NotifyingProgram() {
    engine->work().RequestStop();
    // The wait's result is dropped; JoinWork runs either way.
    static_cast<void>(QTest::qWaitFor([this] { return !engine->work().IsWorkRunning(); }, 10000));
    engine->work().JoinWork();
    engine.reset();
  }

  // The working account with a target of one.
  void FillWorkingSettings() { testing::FillWorkingSettings(fixture.window().form(), QStringLiteral("1")); }

  // These field values appear word for word in the won notice's JSON checked in
  // aSavedWebhookGetsTheNextWonTask.
  void AddTask() {
    fake::TaskSpec task;
    task.area = 1;
    task.orderNumber = "VK20100621";
    task.publisher = "seller_a";
    task.deposit = "50.00";
    task.publishTime = "2010-6-21 9:05:00";
    platform.AddTask(task);
  }

  // Runs until the target of one task has ended the work.
  bool GrabOne() {
    QTest::mouseClick(fixture.window().form().startButton, Qt::LeftButton);
    // Both must hold at once: exactly one task won and the work stopped. The result is false if
    // ten seconds pass first.
    return QTest::qWaitFor([this] { return platform.WonTaskIds().size() == 1 && !engine->work().IsWorkRunning(); },
                           10000);
  }

  // Opens 通知设置 by its menu command; the dialog, or null.
  NotifySettingsDialog* OpenDialog() {
    fixture.window().form().notifySettingsAction->trigger();
    // Found without a name, so this is the first NotifySettingsDialog child of the window, or null
    // when none is open.
    return fixture.window().findChild<NotifySettingsDialog*>();
  }

  WindowFixture fixture;
  RecordingTray tray;
  RecordingSound sound;
  QtEngineEvents events{fixture.window().form(), fixture.dialogs, tray, sound, fixture.runDirectory()};
  // The engine gets this wrapper and not events, so every engine event passes through the
  // notifications before it reaches the window.
  engine::NotifyingEvents notifying{events};
  settings::MemoryPasswordStore secrets{false};
  // Relies on fixture, notifying and secrets, all declared above it.
  WindowNotifications notifications{fixture.window(), notifying, fixture.settingsFile(), secrets};
  fake::FakePlatform platform;
  velkor::testing::RecordingClockSetter clock;
  std::unique_ptr<engine::Engine> engine;
};

void Type(QDialog& dialog, const char* field, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromUtf8(field));
  // A failed check here ends only this helper; the calling test keeps running.
  QVERIFY2(edit != nullptr, field);
  edit->clear();
  TypeText(edit, text);
}

QPushButton* Button(QDialog& dialog, const char* name) {
  // Null if the dialog has no button of that name.
  return dialog.findChild<QPushButton*>(QString::fromUtf8(name));
}

}  // namespace

class NotificationsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks that the dialog is shown without being modal, is deleted when closed, and exists only
  // once. Its test button reports failure while no channel is set, and cancelling removes it.
  void theMenuCommandOpensOneDialogBesideTheWindow() {
    NotifyingProgram program;
    program.fixture.window().show();
    QCOMPARE(program.fixture.window().form().notifySettingsAction->text(), QStringLiteral("通知设置..."));
    NotifySettingsDialog* dialog = program.OpenDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(program.notifications.dialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("通知设置"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Shown, not run: no nested event loop, and the window (its Stop button) stays usable.
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Asked again, the same dialog comes forward.
    program.fixture.window().form().notifySettingsAction->trigger();
    QCOMPARE(program.fixture.window().findChildren<NotifySettingsDialog*>().size(), 1);

    // Its test button reports in the dialog: no channel yet.
    QSignalSpy finished(dialog, &NotifySettingsDialog::testFinished);
    QTest::mouseClick(Button(*dialog, "按钮_发送测试通知"), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("标签_通知状态"))->text(),
             QStringLiteral("没有设置任何通知方式。"));

    QTest::mouseClick(Button(*dialog, "按钮_取消通知设置"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.notifications.dialog() == nullptr, 5000);
    // With WA_DeleteOnClose, cancelling leaves no dialog object under the window.
    QVERIFY(program.fixture.window().findChild<NotifySettingsDialog*>() == nullptr);
  }

  void aSavedWebhookGetsTheNextWonTask() {
    NotifyingProgram program;
    receiver::WebhookReceiver webhook;
    QVERIFY(webhook.Start());
    program.FillWorkingSettings();
    program.AddTask();

    NotifySettingsDialog* dialog = program.OpenDialog();
    QVERIFY(dialog != nullptr);
    Type(*dialog, "编辑框_Webhook", QString::fromStdString(webhook.Url("/velkor")));
    Type(*dialog, "编辑框_Webhook头", QStringLiteral("Authorization: Bearer t0k3n"));
    QSignalSpy tested(dialog, &NotifySettingsDialog::testFinished);
    QTest::mouseClick(Button(*dialog, "按钮_发送测试通知"), Qt::LeftButton);
    // The test notice is sent before saving and must arrive first, so it is request 0 and the
    // later notices are at 1 and 2.
    QVERIFY(tested.wait(10000));
    QCOMPARE(tested.at(0).at(0).toBool(), true);
    QCOMPARE(tested.at(0).at(1).toString(), QStringLiteral("测试通知已发出：Webhook。"));
    QVERIFY(webhook.WaitForRequests(1, 10s));
    QTest::mouseClick(Button(*dialog, "按钮_保存通知设置"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.notifications.dialog() == nullptr, 5000);

    QVERIFY(program.GrabOne());
    // Request 1 is the won task and request 2 is the notice that the target was reached.
    QVERIFY(webhook.WaitForRequests(3, 10s));  // the test, the won task, the target reached
    const auto requests = webhook.Requests();
    QCOMPARE(requests[1].method, std::string("POST"));
    QCOMPARE(requests[1].target, std::string("/velkor"));
    QCOMPARE(requests[1].Header("Authorization"), std::string("Bearer t0k3n"));
    const QString won = QString::fromStdString(requests[1].body);
    // Only a prefix is compared, because reaction_ms changes from run to run.
    QVERIFY2(
        won.startsWith(QStringLiteral("{\"event\":\"won\",\"order\":\"VK20100621\",\"publisher\":\"seller_a\","
                                      "\"deposit\":\"50.00\",\"published\":\"2010-6-21 9:05:00\",\"reaction_ms\":")),
        qPrintable(won));
    QVERIFY2(won.contains(QStringLiteral(",\"text\":\"抢到任务：订单号 VK20100621")), qPrintable(won));
    QCOMPARE(requests[2].body,
             std::string("{\"event\":\"target_reached\",\"text\":\"已达到设定的任务数，自动停止扫描。\"}"));
    // Every delivery succeeded, so no failure notice reaches the log.
    QVERIFY(!program.fixture.window().form().activityLog->toPlainText().contains(QStringLiteral("通知未能送达")));
  }

  void aRefusingReceiverIsOneNoticeLineInTheActivityLog() {
    NotifyingProgram program;
    receiver::WebhookReceiver webhook;
    QVERIFY(webhook.Start());
    // Every webhook call now gets 404, and no test notice is sent, so the two requests that arrive
    // are the won task and the target-reached notice.
    webhook.AnswerWith(404);
    program.FillWorkingSettings();
    program.AddTask();

    NotifySettingsDialog* dialog = program.OpenDialog();
    QVERIFY(dialog != nullptr);
    Type(*dialog, "编辑框_Webhook", QString::fromStdString(webhook.Url("/gone")));
    QTest::mouseClick(Button(*dialog, "按钮_保存通知设置"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.notifications.dialog() == nullptr, 5000);

    QVERIFY(program.GrabOne());
    QVERIFY(webhook.WaitForRequests(2, 10s));
    const QTextEdit* log = program.fixture.window().form().activityLog;
    const QString line = QStringLiteral("通知未能送达（Webhook）：接收方回答 HTTP 404\n");
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(line), 5000);
    // Two refused deliveries still add just one line to the log.
    QCOMPARE(log->toPlainText().count(QStringLiteral("通知未能送达")), 1);
    // In the grey of the program's own notices, and the work went on to its end all the same.
    const QTextBlock block = log->document()->find(QStringLiteral("通知未能送达")).block();
    QVERIFY(block.isValid());
    QCOMPARE(block.begin().fragment().charFormat().foreground().color(), QColor(0x60, 0x60, 0x60));
    // The target-reached message shows that the refused notices did not stop the work.
    QVERIFY(log->toPlainText().contains(QStringLiteral("您已经达到您规定的任务数了!!\n")));
  }
};

// Gives the suite runner a new instance as a plain QObject, so it can run it through QtTest.
std::unique_ptr<QObject> MakeNotificationsWindowTest() { return std::make_unique<NotificationsWindowTest>(); }

}  // namespace velkor::app::testing

#include "NotificationsWindowTest.moc"
