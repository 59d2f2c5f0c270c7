// SPDX-License-Identifier: MIT
// One copy per user: a second lock on the same name fails while the first is held, a
// lock left by a copy that died is taken over.
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QSysInfo>
#include <QTest>

#include "AppTestSuites.h"
#include "app/SingleInstance.h"
#include "support/TempDir.h"

namespace velkor::app::testing {

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void secondCopyIsRefusedWhileTheFirstRuns() {
    const velkor::testing::TempDir dir;
    const QString directory = QString::fromStdString(dir.path().string());
    SingleInstance first(directory);
    QVERIFY(first.TryAcquire());
    QVERIFY(first.lockPath().endsWith(QStringLiteral("/Velkor维柯网平台抢任务系统V3.0.lock")));
    QVERIFY(QFile::exists(first.lockPath()));

    SingleInstance second(directory);
    QVERIFY(!second.TryAcquire());
    // The first copy is not disturbed.
    QVERIFY(first.TryAcquire());
    QVERIFY(QFile::exists(first.lockPath()));
  }

  void lockIsFreeAgainAfterTheFirstCopyEnds() {
    const velkor::testing::TempDir dir;
    const QString directory = QString::fromStdString(dir.path().string());
    {
      SingleInstance first(directory);
      QVERIFY(first.TryAcquire());
    }
    SingleInstance next(directory);
    QVERIFY(next.TryAcquire());
  }

  void lockOfACopyThatDiedIsTakenOver() {
    const velkor::testing::TempDir dir;
    const QString directory = QString::fromStdString(dir.path().string());
    // A process id that no longer runs: a child that has ended and been reaped.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);

    SingleInstance probe(directory);
    QFile stale(probe.lockPath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(child) + "\nvelkor-grabber\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    QVERIFY(probe.TryAcquire());
  }
};

std::unique_ptr<QObject> MakeSingleInstanceTest() { return std::make_unique<SingleInstanceTest>(); }

}  // namespace velkor::app::testing

#include "SingleInstanceTest.moc"
