// SPDX-License-Identifier: MIT
// Where the program keeps its files and which platform it talks to: the program's
// directory unless VELKOR_HOME names another, the built-in address unless
// VELKOR_PLATFORM_URL names another. The full rule is tested in tests/settings.
#include <QCoreApplication>
#include <QTest>

#include "AppTestSuites.h"
#include "app/RunPlaces.h"
#include "support/TempDir.h"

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
    // Should the program's directory be read-only, the user data directory is a temporary one.
    const velkor::testing::TempDir temp;
    const ScopedVariable data("XDG_DATA_HOME", QByteArray(temp.path().c_str()));
    {
      const ScopedVariable home("VELKOR_HOME", QByteArray());
      QCOMPARE(QString::fromStdString(RunDirectory().string()), QCoreApplication::applicationDirPath());
      QVERIFY(!std::filesystem::exists(temp.path() / "velkor"));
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
