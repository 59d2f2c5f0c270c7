// SPDX-License-Identifier: MIT
// The small commands: the sound file dialog, clearing the logs, the help box, the login
// page inside and outside, the maker's links and the tray's clicks on the window.
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <fstream>

#include "AppTestSuites.h"
#include "WindowFixture.h"
#include "app/LogView.h"
#include "app/WebViewHost.h"
#include "text/Encoding.h"

namespace velkor::app::testing {

namespace {

// Clicks with the left button at the button's centre, so the click goes through mouse events
// rather than a direct signal.
void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

}  // namespace

// Each test builds its own WindowFixture, so no setting, log or dialog answer carries over from
// one test to the next.
class UserCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void soundDialogPutsTheChosenPathAndCancelKeepsIt() {
    WindowFixture fixture;
    const auto& form = fixture.window().form();
    // Answers are handed out in order: the first dialog returns the path, the second an empty
    // string, which the window treats as a cancel.
    fixture.dialogs.fileAnswers = {QStringLiteral("/data/声音/叮.WAV"), QString()};
    Click(form.chooseSoundButton);
    QCOMPARE(form.soundPath->text(), QStringLiteral("/data/声音/叮.WAV"));
    // Cancelling leaves the field holding the earlier choice.
    Click(form.chooseSoundButton);
    QCOMPARE(form.soundPath->text(), QStringLiteral("/data/声音/叮.WAV"));

    // Both dialogs start in the WAV folder below the current directory and filter on .WAV files.
    QCOMPARE(fixture.dialogs.fileRequests.size(), std::size_t{2});
    for (const auto& request : fixture.dialogs.fileRequests) {
      QCOMPARE(request.directory, QDir::currentPath() + QStringLiteral("/WAV"));
      QCOMPARE(request.filter, QStringLiteral("文本文件（*.WAV）(*.WAV)"));
    }
    // The choice counts at once for the engine, saved or not.
    QCOMPARE(fixture.live().Text(&settings::Settings::soundPath), text::Utf8ToGbk("/data/声音/叮.WAV"));
  }

  void cancellingKeepsThePathLoadedFromTheSettingsFile() {
    WindowFixture fixture;
    {
      // Written in binary mode so the bytes and CRLF line ends reach the file unchanged; Reopen
      // then loads it as a fresh start on the same directory would.
      std::ofstream file(fixture.settingsFile(), std::ios::binary);
      file << "[\xB1\xA3\xB4\xE6\xC5\xE4\xD6\xC3]\r\n\xCC\xE1\xCA\xBE\xD2\xF4\xC2\xB7\xBE\xB6=/snd/a.wav\r\n";
    }
    fixture.Reopen();
    QCOMPARE(fixture.window().form().soundPath->text(), QStringLiteral("/snd/a.wav"));
    // The path loaded from the file must survive the dialog.
    Click(fixture.window().form().chooseSoundButton);
    QCOMPARE(fixture.window().form().soundPath->text(), QStringLiteral("/snd/a.wav"));
  }

  void clearButtonsEmptyTheirLogOnly() {
    WindowFixture fixture;
    const auto& form = fixture.window().form();
    // Both logs get a line and the grabbed counter a value, so each clear can be checked against
    // the others.
    AppendColouredText(*form.activityLog, QStringLiteral("活动\r\n"), Colour::Red);
    AppendColouredText(*form.acceptedList, QStringLiteral("已接\r\n"), Colour::Red);
    form.grabbedCount->setText(QStringLiteral("2"));

    Click(form.clearLogButton);
    QCOMPARE(form.activityLog->toPlainText(), QString());
    // The plain text shows the CRLF line end as a single newline.
    QCOMPARE(form.acceptedList->toPlainText(), QStringLiteral("已接\n"));
    Click(form.clearAcceptedButton);
    QCOMPARE(form.acceptedList->toPlainText(), QString());
    // Clearing the accepted list leaves the grabbed counter as it was.
    QCOMPARE(form.grabbedCount->text(), QStringLiteral("2"));
  }

  void helpShowsItsTextInAnInformationBox() {
    WindowFixture fixture;
    fixture.window().form().helpAction->trigger();
    QCOMPARE(fixture.dialogs.boxes.size(), std::size_t{1});
    const auto& box = fixture.dialogs.boxes[0];
    QCOMPARE(box.title, QStringLiteral("信息："));
    QCOMPARE(box.icon, Dialogs::Icon::None);
    // Only the opening of the help text is compared, line ends and the tab included.
    QVERIFY(box.text.startsWith(QStringLiteral(
        "1.配置\r\n   在配置界面填入信息，保存。\r\n\r\n2.运行\r\n   点击抢任务按钮开始\r\n   "
        "抢任务过程中可以修改配置，保存后生效\r\n   抢到任务后，右下角图标会闪烁20下，弹出汽泡提示6秒.\t\r\n\r\n"
        "3.如果抢不到任务\r\n  首先看看配置对不对")));
  }

  void loginPageIsBelowThePlatformsAddress() {
    WindowFixture fixture;
    // The login page sits below the platform address the fixture configures.
    QCOMPARE(fixture.window().LoginPageUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/platform/login.asp?chuli=login")));
  }

  void openingInsideMaximisesAndShowsTheLoginPage() {
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    window.show();
    window.form().tabs->setCurrentIndex(3);  // the page "网页查看" carries the button
    QVERIFY(window.form().webView->view() == nullptr);  // made on first use only
    Click(window.form().openInsideButton);
    // The click maximises the window and creates the browser view, which then loads the login
    // page, awaited for up to 5 s.
    QVERIFY(window.isMaximized());
    const QWidget* view = window.form().webView->view();
    QVERIFY(view != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(window.form().webView->currentUrl(), window.LoginPageUrl(), 5000);
    // The maximised window is laid out anew: the web view follows its panel, the browser
    // fills the web view.
    QTRY_VERIFY(window.centralWidget()->width() > 778);
    // The web view keeps 5 pixels less width and 65 less height than page panel 3, and the browser
    // view covers the web view exactly from its top-left corner.
    QCOMPARE(window.form().webView->width(), window.form().pagePanels[3]->width() - 5);
    QCOMPARE(window.form().webView->height(), window.form().pagePanels[3]->height() - 65);
    QCOMPARE(view->geometry(), QRect(QPoint(0, 0), window.form().webView->size()));
  }

  void openingInsideAsRootWithTheSandboxOnExplainsInsteadOfEndingTheProgram() {
    // Only root is affected, so the test is skipped for any other user.
    if (geteuid() != 0) QSKIP("only root cannot start the browser in its sandbox");
    // Both variables are saved and removed so the browser would start with its sandbox on; they
    // are put back after the click.
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    WindowFixture fixture;
    fixture.window().show();
    Click(fixture.window().form().openInsideButton);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", disabled);
    // The flags are set again only when they held something, while the sandbox variable is set
    // back even when it was empty.
    if (!flags.isEmpty()) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // The window still maximises, but no browser view is made and a single information box is
    // shown, and the test process goes on running.
    QVERIFY(fixture.window().isMaximized());
    QVERIFY(fixture.window().form().webView->view() == nullptr);
    QCOMPARE(fixture.dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(fixture.dialogs.boxes[0].title, QStringLiteral("信息："));
  }

  void aboutItemsFollowTheBuildsLinks() {
    WindowFixture fixture;
    const auto& form = fixture.window().form();
    // Unconfigured items are not shown at all, rather than shown greyed.
    for (QAction* item : {form.contactAction, form.mailAction, form.homePageAction}) QVERIFY(!item->isVisible());

    const AboutLinks links{QStringLiteral("12345"), QStringLiteral("maker@example.org"),
                           QStringLiteral("https://example.org/velkor")};
    // Reopening with links builds a new window in which all three items are visible and enabled.
    fixture.Reopen(links);
    const auto& linked = fixture.window().form();
    for (QAction* item : {linked.contactAction, linked.mailAction, linked.homePageAction}) {
      QVERIFY(item->isVisible());
      QVERIFY(item->isEnabled());
    }
    // Each URL is built from its field: the contact number into a message link, the mail address
    // into mailto, the home page as given.
    QCOMPARE(links.ContactUrl(), QUrl(QStringLiteral("tencent://message/?uin=12345&Site=&Menu=yes")));
    QCOMPARE(links.MailUrl(), QUrl(QStringLiteral("mailto:maker@example.org")));
    QCOMPARE(links.HomePageUrl(), QUrl(QStringLiteral("https://example.org/velkor")));
  }

  void trayClicksRestoreAndMinimiseTheWindow() {
    WindowFixture fixture;
    MainWindow& window = fixture.window();
    window.showMaximized();
    // Restoring from the tray brings a maximised window back in its normal state, neither
    // maximised nor minimised.
    window.RestoreFromTray();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMaximized());
    QVERIFY(!window.isMinimized());
    window.MinimiseFromTray();
    QVERIFY(window.isMinimized());
    // Minimising a second time keeps it minimised rather than toggling it back.
    window.MinimiseFromTray();
    QVERIFY(window.isMinimized());
    window.RestoreFromTray();
    QVERIFY(!window.isMinimized());
  }

  void startButtonClickIsHandedOut() {
    WindowFixture fixture;
    int clicks = 0;
    // The window only emits startClicked; the connection counts the emissions, and one click must
    // give exactly 1.
    QObject::connect(&fixture.window(), &MainWindow::startClicked, [&clicks] { ++clicks; });
    Click(fixture.window().form().startButton);
    QCOMPARE(clicks, 1);
  }
};

// Factory through which the app test suites create this test object.
std::unique_ptr<QObject> MakeUserCommandsTest() { return std::make_unique<UserCommandsTest>(); }

}  // namespace velkor::app::testing

#include "UserCommandsTest.moc"
