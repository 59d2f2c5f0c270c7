// SPDX-License-Identifier: MIT
// Where the program keeps its files and which platform it talks to: the program's
// directory unless VELKOR_HOME names another, the built-in address unless
// VELKOR_PLATFORM_URL names another.
#include <QCoreApplication>
#include <QTest>

#include "AppTestSuites.h"
#include "app/RunPlaces.h"

namespace velkor::app::testing {

namespace {

// Sets or clears an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~ScopedVariable() {
    if (m_old.isNull()) {
      qunsetenv(m_name);
    } else {
      qputenv(m_name, m_old);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_name;
  QByteArray m_old;
};

}  // namespace

class RunPlacesTest : public QObject {
  Q_OBJECT

 private slots:
  void runDirectoryIsTheProgramsUnlessVelkorHomeNamesOne() {
    {
      const ScopedVariable home("VELKOR_HOME", QByteArray());
      QCOMPARE(QString::fromStdString(RunDirectory().string()), QCoreApplication::applicationDirPath());
    }
    {
      const ScopedVariable home("VELKOR_HOME", "/srv/velkor/运行");
      QCOMPARE(RunDirectory(), std::filesystem::path("/srv/velkor/运行"));
      QCOMPARE(SettingsFileIn(RunDirectory()), std::filesystem::path("/srv/velkor/运行/Configuration.dll"));
    }
  }

  void platformAddressFromTheBuildUnlessTheEnvironmentNamesOne() {
    {
      const ScopedVariable url("VELKOR_PLATFORM_URL", QByteArray());
      QCOMPARE(PlatformBaseUrl(), QStringLiteral(VELKOR_PLATFORM_URL_DEFAULT));
    }
    {
      const ScopedVariable url("VELKOR_PLATFORM_URL", "https://platform.example:8443");
      QCOMPARE(PlatformBaseUrl(), QStringLiteral("https://platform.example:8443"));
    }
  }
};

std::unique_ptr<QObject> MakeRunPlacesTest() { return std::make_unique<RunPlacesTest>(); }

}  // namespace velkor::app::testing

#include "RunPlacesTest.moc"
