// SPDX-License-Identifier: MIT
// The fatal error box: its text and title, its command line, and a real process that
// fails in each handled way and comes back through the box mode with its code and
// status 0.
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "AppTestSuites.h"
#include "RecordingDialogs.h"
#include "app/FatalErrorHandler.h"

#ifndef VELKOR_FATAL_ERROR_PROBE
#error "the test needs the path of the fatal error probe"
#endif

namespace velkor::app::testing {

class FatalErrorHandlerTest : public QObject {
  Q_OBJECT

 private slots:
  void boxShowsTheCodeBetweenTheTwoSentences() {
    RecordingDialogs dialogs;
    // RecordingDialogs records each box instead of showing it, so exactly one entry proves the box
    // was asked for once; the code 7 must sit right after the colon of the first sentence, with CR
    // LF CR LF before the second.
    ShowFatalErrorBox(dialogs, 7);
    QCOMPARE(dialogs.boxes.size(), std::size_t{1});
    QCOMPARE(dialogs.boxes[0].title, QStringLiteral("严重错误！！"));
    QCOMPARE(dialogs.boxes[0].icon, Dialogs::Icon::Stop);
    QCOMPARE(dialogs.boxes[0].text,
             QStringLiteral("非常报谦，程序遇到严重的问题需要立即退出，错误代码:7\r\n\r\n"
                            "这可能是由于一些文件的访问受到限制或者其它未知原因所导致。"));
  }

  void boxModeIsAskedForByItsSwitchAndACode_data() {
    QTest::addColumn<QStringList>("arguments");
    // The parsed code is compared through value_or(-1), so -1 in this column means
    // FatalErrorBoxCode returned no value.
    QTest::addColumn<int>("code");  // -1: not the box mode
    QTest::newRow("signal") << QStringList{QStringLiteral("--fatal-error-box"), QStringLiteral("11")} << 11;
    QTest::newRow("exception") << QStringList{QStringLiteral("--fatal-error-box"), QStringLiteral("1000")} << 1000;
    QTest::newRow("no arguments") << QStringList{} << -1;
    QTest::newRow("no code") << QStringList{QStringLiteral("--fatal-error-box")} << -1;
    // A code with trailing letters is refused as a whole, not read as 7.
    QTest::newRow("code not a number") << QStringList{QStringLiteral("--fatal-error-box"), QStringLiteral("7x")}
                                       << -1;
    // The switch must match in full; a shorter switch followed by a valid code still does not ask
    // for the box.
    QTest::newRow("other switch") << QStringList{QStringLiteral("--fatal"), QStringLiteral("7")} << -1;
  }

  void boxModeIsAskedForByItsSwitchAndACode() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    // Builds an argv as main receives it, program name first; every QByteArray is in place before
    // argv takes pointers into them, so no later push_back can move the bytes those pointers point
    // at.
    std::vector<QByteArray> bytes{"velkor-grabber"};
    for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes) argv.push_back(b.constData());
    const std::optional<int> parsed = FatalErrorBoxCode(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(parsed.value_or(-1), code);
  }

  void failingProcessComesBackThroughTheBoxMode_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::newRow("segmentation fault") << QStringLiteral("segv") << int(SIGSEGV);
    QTest::newRow("arithmetic fault") << QStringLiteral("fpe") << int(SIGFPE);
    QTest::newRow("abort") << QStringLiteral("abort") << int(SIGABRT);
    QTest::newRow("uncaught exception") << QStringLiteral("throw") << kUncaughtExceptionCode;
    QTest::newRow("uncaught exception on a thread") << QStringLiteral("throw-on-thread") << kUncaughtExceptionCode;
    QTest::newRow("fatal Qt message") << QStringLiteral("qfatal") << kFatalQtMessageCode;
  }

  void failingProcessComesBackThroughTheBoxMode() {
    QFETCH(QString, fault);
    QFETCH(int, code);
    QProcess probe;
    probe.start(QStringLiteral(VELKOR_FATAL_ERROR_PROBE), {fault});
    // The probe installs the handler and then fails; the row passes only if the handler re-ran it
    // in box mode, where it prints its code and returns 0, so a crash status or any other code
    // fails it.
    QVERIFY(probe.waitForFinished(10000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), QStringLiteral("fatal error box %1\n").arg(code));
  }

  void ordinaryMessagesPassThrough() {
    QProcess probe;
    probe.start(QStringLiteral(VELKOR_FATAL_ERROR_PROBE), {QStringLiteral("none")});
    QVERIFY(probe.waitForFinished(10000));
    // A qWarning must not reach the handler as a fatal error: the probe returns 3 by itself,
    // stdout stays empty because box mode never ran, and the warning text still reaches stderr.
    QCOMPARE(probe.exitCode(), 3);
    QVERIFY(probe.readAllStandardOutput().isEmpty());
    QVERIFY(probe.readAllStandardError().contains("a warning is no fatal error"));
  }
};

std::unique_ptr<QObject> MakeFatalErrorHandlerTest() { return std::make_unique<FatalErrorHandlerTest>(); }

}  // namespace velkor::app::testing

#include "FatalErrorHandlerTest.moc"
