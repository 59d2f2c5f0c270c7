// SPDX-License-Identifier: MIT
// Where the program keeps Configuration.dll, LOG/ and WAV/ring.wav: VELKOR_HOME, else the
// program's directory when writable, else the user data directory, prepared on first start.
// The environment is always injected: the real HOME is never looked at.
#include "settings/RunDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "support/TempDir.h"

namespace velkor::settings {
namespace {

namespace fs = std::filesystem;
using Variables = std::map<std::string, std::string>;

// Builds an EnvironmentLookup from a fixed map, so the code under test sees only the variables a
// test names. The map is moved into the lambda, so the returned lookup owns its copy and outlives
// the caller's argument.
EnvironmentLookup Environment(Variables variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    // A name that is absent gives nullopt. A name that is present but empty comes back as an empty
    // string, so the rule table can check that the chooser treats both alike for VELKOR_HOME and
    // XDG_DATA_HOME.
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// A WritableTest that gives the same answer for every path. It lets a test force the
// program-directory branch without touching real file permissions.
WritableTest Writable(bool answer) {
  return [answer](const fs::path&) { return answer; };
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // Parents are made first because ofstream does not create directories. Binary mode keeps the
  // bytes free of newline translation.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  // Reads the whole file through stream-buffer iterators, so a file that cannot be opened yields
  // an empty string instead of an exception.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the rule table: the environment and writability answer fed in, and the directory,
// source and error presence expected back. Only whether error is empty is compared, not its text.
struct ChoiceCase {
  const char* name;
  Variables variables;
  bool programDirectoryWritable;
  fs::path expectedDirectory;
  RunDirectorySource expectedSource;
  bool expectError;
};

TEST(ChooseRunDirectory, FollowsTheRuleTable) {
  // The path is only compared and passed to the callback below, which answers writability, so it
  // need not exist.
  const fs::path program = "/opt/velkor/bin";
  // The rows trace this order of precedence: a non-empty VELKOR_HOME; then the program directory
  // when writable; then an absolute XDG_DATA_HOME plus velkor; then an absolute HOME plus
  // .local/share/velkor. When none applies, the program directory is kept and an error is set. For
  // example, HOME=/home/u with a read-only program directory gives /home/u/.local/share/velkor.
  const std::vector<ChoiceCase> cases = {
      {"VELKOR_HOME wins over a writable program directory",
       {{"VELKOR_HOME", "/srv/velkor/运行"}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
       true,
       "/srv/velkor/运行",
       RunDirectorySource::VelkorHome,
       false},
      {"VELKOR_HOME wins over a read-only program directory",
       {{"VELKOR_HOME", "/srv/velkor"}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
       false,
       "/srv/velkor",
       RunDirectorySource::VelkorHome,
       false},
      {"empty VELKOR_HOME counts as unset",
       {{"VELKOR_HOME", ""}, {"HOME", "/home/u"}},
       true,
       program,
       RunDirectorySource::ProgramDirectory,
       false},
      {"writable program directory, user data directory not wanted",
       {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
       true,
       program,
       RunDirectorySource::ProgramDirectory,
       false},
      {"read-only program directory goes to XDG_DATA_HOME",
       {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
       false,
       "/data/velkor",
       RunDirectorySource::UserData,
       false},
      {"XDG_DATA_HOME unset goes to HOME/.local/share",
       {{"HOME", "/home/u"}},
       false,
       "/home/u/.local/share/velkor",
       RunDirectorySource::UserData,
       false},
      {"empty XDG_DATA_HOME counts as unset",
       {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
       false,
       "/home/u/.local/share/velkor",
       RunDirectorySource::UserData,
       false},
      {"relative XDG_DATA_HOME is ignored",
       {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
       false,
       "/home/u/.local/share/velkor",
       RunDirectorySource::UserData,
       false},
      {"neither XDG_DATA_HOME nor HOME: stays, with an error",
       {},
       false,
       program,
       RunDirectorySource::ProgramDirectory,
       true},
      {"relative HOME names nothing", {{"HOME", "home/u"}}, false, program, RunDirectorySource::ProgramDirectory, true},
  };
  for (const ChoiceCase& c : cases) {
    // All rows share one test, so each failure is labelled with its row's name.
    SCOPED_TRACE(c.name);
    // Collects every path handed to the writability callback, to check afterwards which
    // directories were probed.
    std::vector<fs::path> asked;
    const RunDirectoryChoice choice =
        ChooseRunDirectory(program, Environment(c.variables), [&](const fs::path& directory) {
          asked.push_back(directory);
          return c.programDirectoryWritable;
        });
    EXPECT_EQ(choice.directory, c.expectedDirectory);
    EXPECT_EQ(choice.source, c.expectedSource);
    // Streaming the error prints its text when the presence check fails.
    EXPECT_EQ(!choice.error.empty(), c.expectError) << choice.error;
    // Only the program's own directory is ever tested for writing.
    for (const fs::path& directory : asked) EXPECT_EQ(directory, program);
  }
}

// Runs the real check against a temporary directory, with no injected answer.
TEST(DirectoryIsWritable, AsksTheKernel) {
  const testing::TempDir temp;
  WriteFile(temp.path() / "a-file", "x");
  EXPECT_TRUE(DirectoryIsWritable(temp.path()));
  // Fails for root as well: a file is no directory to write into.
  EXPECT_FALSE(DirectoryIsWritable(temp.path() / "a-file" / "bin"));
  // A path that does not exist is reported as not writable rather than raising.
  EXPECT_FALSE(DirectoryIsWritable(temp.path() / "missing"));
}

TEST(ProcessEnvironment, ReadsTheProcessVariables) {
  const char* name = "VELKOR_RUN_DIRECTORY_TEST_VARIABLE";
  // Overwrite flag 1 replaces any inherited value. The non-ASCII value checks that the bytes come
  // back unchanged.
  ASSERT_EQ(setenv(name, "值 1", 1), 0);
  EXPECT_EQ(ProcessEnvironment()(name), std::optional<std::string>("值 1"));
  ASSERT_EQ(unsetenv(name), 0);
  // Once unset, the variable must read as nullopt, not as an empty string.
  EXPECT_EQ(ProcessEnvironment()(name), std::nullopt);
}

TEST(InstalledDataDirectory, IsShareVelkorBesideBin) {
  // The data directory is share/velkor beside bin under the same prefix: /usr/local/bin gives
  // /usr/local/share/velkor.
  EXPECT_EQ(InstalledDataDirectory("/usr/local/bin"), fs::path("/usr/local/share/velkor"));
  // A trailing slash adds no level: /opt/velkor/bin/ still gives /opt/velkor/share/velkor.
  EXPECT_EQ(InstalledDataDirectory("/opt/velkor/bin/"), fs::path("/opt/velkor/share/velkor"));
}

// An installed layout inside a temporary directory: prefix/bin and the shipped ring.wav.
class ResolveRunDirectoryTest : public ::testing::Test {
 protected:
  // Builds prefix/bin, which stays empty, and prefix/share/velkor/WAV/ring.wav, the layout
  // InstalledDataDirectory(m_bin) points at.
  ResolveRunDirectoryTest() {
    fs::create_directories(m_bin);
    WriteFile(m_prefix / "share" / "velkor" / "WAV" / "ring.wav", kShippedSound);
  }

  // Distinct content lets a test tell the shipped sound from a build copy or a user's own file by
  // its bytes.
  static constexpr const char* kShippedSound = "RIFF shipped chime";
  // m_temp is declared before m_prefix and m_bin, and members initialise in declaration order, so
  // its path exists when they are built. Reordering these fields would read an unconstructed
  // TempDir.
  testing::TempDir m_temp;
  fs::path m_prefix = m_temp.path() / "prefix";
  fs::path m_bin = m_prefix / "bin";
};

TEST_F(ResolveRunDirectoryTest, FirstStartCreatesTheUserDataDirectoryWithTheSound) {
  const fs::path data = m_temp.path() / "data";
  // A read-only program directory and an XDG_DATA_HOME of temp/data select temp/data/velkor. The
  // directory is made and the shipped sound is copied in.
  const ResolvedRunDirectory first =
      ResolveRunDirectory(m_bin, Environment({{"XDG_DATA_HOME", data.string()}}), Writable(false));
  EXPECT_EQ(first.directory, data / "velkor");
  EXPECT_EQ(first.source, RunDirectorySource::UserData);
  EXPECT_TRUE(first.created);
  EXPECT_EQ(first.error, "");
  EXPECT_TRUE(fs::is_directory(data / "velkor"));
  EXPECT_EQ(ReadFile(data / "velkor" / "WAV" / "ring.wav"), kShippedSound);

  // The same inputs again find the directory present, so created is false with no error. created
  // reports only what this call made.
  const ResolvedRunDirectory second =
      ResolveRunDirectory(m_bin, Environment({{"XDG_DATA_HOME", data.string()}}), Writable(false));
  EXPECT_EQ(second.directory, data / "velkor");
  EXPECT_FALSE(second.created);
  EXPECT_EQ(second.error, "");
}

TEST_F(ResolveRunDirectoryTest, WithoutXdgDataHomeTheDirectoryIsMadeUnderHome) {
  const fs::path home = m_temp.path() / "home";
  // HOME exists but .local/share/velkor below it does not, so the resolver must make the
  // intermediate levels.
  fs::create_directories(home);
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"HOME", home.string()}}), Writable(false));
  EXPECT_EQ(resolved.directory, home / ".local" / "share" / "velkor");
  EXPECT_TRUE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_EQ(ReadFile(home / ".local" / "share" / "velkor" / "WAV" / "ring.wav"), kShippedSound);
}

TEST_F(ResolveRunDirectoryTest, AMissingSoundIsCopiedIntoAnExistingDirectory) {
  const fs::path data = m_temp.path() / "data";
  // The directory already exists, holding only Configuration.dll. created stays false, the sound
  // is still copied in, and the configuration's bytes, CRLF included, are left alone.
  WriteFile(data / "velkor" / "Configuration.dll", "[Config]\r\n");
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"XDG_DATA_HOME", data.string()}}), Writable(false));
  EXPECT_FALSE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_EQ(ReadFile(data / "velkor" / "WAV" / "ring.wav"), kShippedSound);
  EXPECT_EQ(ReadFile(data / "velkor" / "Configuration.dll"), "[Config]\r\n");
}

TEST_F(ResolveRunDirectoryTest, ThePresentSoundIsNotOverwritten) {
  const fs::path data = m_temp.path() / "data";
  // The sound is copied only when WAV/ring.wav is absent, so a user's file with other bytes stays.
  WriteFile(data / "velkor" / "WAV" / "ring.wav", "the user's own sound");
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"XDG_DATA_HOME", data.string()}}), Writable(false));
  EXPECT_FALSE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_EQ(ReadFile(data / "velkor" / "WAV" / "ring.wav"), "the user's own sound");
}

TEST_F(ResolveRunDirectoryTest, AWritableProgramDirectoryIsUsedAndNothingIsMade) {
  const fs::path data = m_temp.path() / "data";
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"XDG_DATA_HOME", data.string()}}), DirectoryIsWritable);
  EXPECT_EQ(resolved.directory, m_bin);
  EXPECT_EQ(resolved.source, RunDirectorySource::ProgramDirectory);
  EXPECT_FALSE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(m_bin / "WAV"));
}

// A fresh VELKOR_HOME gets the sound, as the user data directory does.
TEST_F(ResolveRunDirectoryTest, AFreshVelkorHomeGetsTheInstalledSound) {
  // XDG_DATA_HOME is set too, to show that VELKOR_HOME outranks it and the data directory is never
  // made.
  const fs::path home = m_temp.path() / "velkor-home";
  fs::create_directories(home);
  const ResolvedRunDirectory resolved = ResolveRunDirectory(
      m_bin, Environment({{"VELKOR_HOME", home.string()}, {"XDG_DATA_HOME", (m_temp.path() / "data").string()}}),
      Writable(false));
  EXPECT_EQ(resolved.directory, home);
  EXPECT_EQ(resolved.source, RunDirectorySource::VelkorHome);
  // created stays false because the test made the directory, even though the sound was copied into
  // it.
  EXPECT_FALSE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_EQ(ReadFile(home / "WAV" / "ring.wav"), kShippedSound);
  EXPECT_FALSE(fs::exists(m_temp.path() / "data"));
}

// A VELKOR_HOME that does not exist is taken as it is and not made.
TEST_F(ResolveRunDirectoryTest, AMissingVelkorHomeIsNotMade) {
  // The parent not-there is missing as well. The path is returned with no error, and neither level
  // is made.
  const fs::path home = m_temp.path() / "not-there" / "velkor-home";
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"VELKOR_HOME", home.string()}}), Writable(false));
  EXPECT_EQ(resolved.directory, home);
  EXPECT_EQ(resolved.source, RunDirectorySource::VelkorHome);
  EXPECT_FALSE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_FALSE(fs::exists(m_temp.path() / "not-there"));
}

// A program run from its build directory has no share/velkor: the copy beside it serves.
TEST_F(ResolveRunDirectoryTest, AnEmptyVelkorHomeGetsTheBuildsSoundBesideTheProgram) {
  const fs::path build = m_temp.path() / "build" / "cli";
  // build/cli has WAV/ring.wav beside it but no share/velkor under its parent, so the copy comes
  // from the program's own directory. The distinct bytes prove which source was used.
  WriteFile(build / "WAV" / "ring.wav", "RIFF the build's chime");
  const fs::path home = m_temp.path() / "empty-home";
  fs::create_directories(home);
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(build, Environment({{"VELKOR_HOME", home.string()}}), DirectoryIsWritable);
  EXPECT_EQ(resolved.directory, home);
  EXPECT_FALSE(resolved.created);
  EXPECT_EQ(resolved.error, "");
  EXPECT_EQ(ReadFile(home / "WAV" / "ring.wav"), "RIFF the build's chime");
}

TEST_F(ResolveRunDirectoryTest, TheUsersOwnSoundInVelkorHomeIsKept) {
  const fs::path home = m_temp.path() / "velkor-home";
  // A ring.wav already in VELKOR_HOME is left as it is, as in the user data directory.
  WriteFile(home / "WAV" / "ring.wav", "the user's own sound");
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"VELKOR_HOME", home.string()}}), Writable(false));
  EXPECT_EQ(resolved.error, "");
  EXPECT_EQ(ReadFile(home / "WAV" / "ring.wav"), "the user's own sound");
}

TEST_F(ResolveRunDirectoryTest, AProgramDirectoryNoOneCanWriteLeadsToTheUserDataDirectory) {
  // Under a regular file: not writable even for root, so the real test says no.
  WriteFile(m_temp.path() / "plain-file", "x");
  const fs::path data = m_temp.path() / "data";
  const ResolvedRunDirectory resolved = ResolveRunDirectory(
      m_temp.path() / "plain-file" / "bin", Environment({{"XDG_DATA_HOME", data.string()}}), DirectoryIsWritable);
  EXPECT_EQ(resolved.directory, data / "velkor");
  EXPECT_EQ(resolved.source, RunDirectorySource::UserData);
  // The data directory is still made and chosen, but no sound exists beside the program or in its
  // share/velkor. error names the program directory, and no ring.wav appears.
  EXPECT_TRUE(resolved.created);
  // Nothing is shipped beside that program, which is reported.
  EXPECT_EQ(resolved.error, "找不到程序自带的提示音 WAV/ring.wav（在 " + (m_temp.path() / "plain-file" / "bin").string() +
                                " 旁边），无法放入运行目录");
  EXPECT_FALSE(fs::exists(data / "velkor" / "WAV" / "ring.wav"));
}

TEST_F(ResolveRunDirectoryTest, ADirectoryThatCannotBeMadeIsReported) {
  WriteFile(m_temp.path() / "plain-file", "x");
  // XDG_DATA_HOME points below a regular file, so making data/velkor must fail.
  const fs::path data = m_temp.path() / "plain-file" / "data";
  const ResolvedRunDirectory resolved =
      ResolveRunDirectory(m_bin, Environment({{"XDG_DATA_HOME", data.string()}}), Writable(false));
  EXPECT_EQ(resolved.directory, data / "velkor");
  EXPECT_FALSE(resolved.created);
  // The chosen path is still returned, created stays false, and error gives the directory and the
  // reason.
  EXPECT_EQ(resolved.error, "无法创建目录 " + (data / "velkor").string() + "：路径中有一段不是目录");
}

}  // namespace
}  // namespace velkor::settings
