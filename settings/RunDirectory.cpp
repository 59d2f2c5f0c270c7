// SPDX-License-Identifier: MIT
#include "RunDirectory.h"

#include <system_error>

#include "settings/AtomicFile.h"
#include "settings/UserDataDirectory.h"
#include "system/Environment.h"
#include "system/Files.h"
#include "system/PathText.h"
#include "text/SystemErrorText.h"

namespace velkor::settings {

namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one mean the same, as the shell treats them.
std::optional<std::string> NonEmpty(const EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::string CannotCreate(const fs::path& directory, const std::error_code& error) {
  return "无法创建目录 " + system::PathToUtf8(directory) + "：" + text::SystemErrorText(error.value());
}

// The sound the program ships: the installed copy (share/velkor), else the one the build
// places beside the executable.
std::optional<fs::path> ShippedRingSound(const fs::path& executableDirectory) {
  for (const fs::path& candidate :
       {InstalledDataDirectory(executableDirectory) / "WAV" / "ring.wav", executableDirectory / "WAV" / "ring.wav"}) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

// Leaves an existing ring.wav alone: it may be a sound the user chose. The copy is made
// whole or not at all, so an interrupted first start is not left with half a sound.
std::string ProvideRingSound(const fs::path& runDirectory, const fs::path& executableDirectory) {
  const fs::path target = runDirectory / "WAV" / "ring.wav";
  std::error_code error;
  if (fs::exists(target, error)) return {};
  const std::optional<fs::path> source = ShippedRingSound(executableDirectory);
  if (!source)
    return "找不到程序自带的提示音 WAV/ring.wav（在 " + system::PathToUtf8(executableDirectory) +
           " 旁边），无法放入运行目录";
  const ReadResult shipped = ReadWholeFile(*source);
  if (!shipped.ok || shipped.missing) return "无法复制提示音 " + system::PathToUtf8(*source) + "：" + shipped.error;
  fs::create_directories(target.parent_path(), error);
  if (error) return CannotCreate(target.parent_path(), error);
  if (const FileResult written = ReplaceFileAtomically(target, shipped.bytes, Durability::Unsynced); !written)
    return written.error;
  return {};
}

}  // namespace

EnvironmentLookup ProcessEnvironment() { return system::EnvironmentVariable; }

bool DirectoryIsWritable(const fs::path& directory) { return system::DirectoryIsWritable(directory); }

RunDirectoryChoice ChooseRunDirectory(const fs::path& executableDirectory, const EnvironmentLookup& environment,
                                      const WritableTest& isWritable) {
  if (const std::optional<std::string> home = NonEmpty(environment, "VELKOR_HOME"))
    return {system::PathFromUtf8(*home), RunDirectorySource::VelkorHome, {}};
  if (isWritable(executableDirectory)) return {executableDirectory, RunDirectorySource::ProgramDirectory, {}};
  if (const std::optional<fs::path> data = UserDataDirectory(environment))
    return {*data, RunDirectorySource::UserData, {}};
  return {executableDirectory, RunDirectorySource::ProgramDirectory,
          "程序所在的目录 " + system::PathToUtf8(executableDirectory) + " 不可写，而" +
              std::string(kUserDataDirectoryVariables) + "没有指明存放程序文件的目录"};
}

fs::path InstalledDataDirectory(const fs::path& executableDirectory) {
  return (executableDirectory / VELKOR_DATA_FROM_BINDIR).lexically_normal();
}

ResolvedRunDirectory ResolveRunDirectory(const fs::path& executableDirectory, const EnvironmentLookup& environment,
                                         const WritableTest& isWritable) {
  const RunDirectoryChoice choice = ChooseRunDirectory(executableDirectory, environment, isWritable);
  ResolvedRunDirectory resolved{choice.directory, choice.source, false, choice.error};
  // The program's own directory holds what the build or the user put there.
  if (choice.source == RunDirectorySource::ProgramDirectory) return resolved;
  // A VELKOR_HOME that does not exist is not made: the name may be mistyped, and saving
  // there reports it.
  std::error_code error;
  if (choice.source == RunDirectorySource::VelkorHome && !fs::is_directory(choice.directory, error)) return resolved;

  resolved.created = fs::create_directories(choice.directory, error);
  if (error) {
    resolved.error = CannotCreate(choice.directory, error);
    return resolved;
  }
  resolved.error = ProvideRingSound(choice.directory, executableDirectory);
  return resolved;
}

}  // namespace velkor::settings
