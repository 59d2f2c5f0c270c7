// SPDX-License-Identifier: MIT
#include "AtomicFile.h"

#include <cerrno>
#include <random>

#include "system/Files.h"
#include "system/PathText.h"
#include "text/SystemErrorText.h"

namespace velkor::settings {
namespace {

// "无法写入文件 /x/LOG/20100621.XML：磁盘空间不足": what failed, on which path, and why.
FileResult Failure(std::string_view before, const std::filesystem::path& file, std::string_view after, int errorCode) {
  // The message is assembled as before, the path, after, "：" and the system's text for errorCode.
  std::string message(before);
  message += system::PathToUtf8(file);
  message += after;
  message += "：";
  message += text::SystemErrorText(errorCode);
  // errorCode is kept beside the message so callers can test the cause.
  return FileResult{false, std::move(message), errorCode};
}

std::string TooLarge(const std::filesystem::path& file) {
  return "文件 " + system::PathToUtf8(file) + " 太大，不像是本程序的文件";
}

// Hidden, in the same directory as the target, so the rename stays on one file system.
std::filesystem::path TemporaryName(const std::filesystem::path& directory, const std::filesystem::path& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  // sizeof counts the terminating NUL, so subtracting 2 makes 61, the index of '9', the last pick
  // among the 62 letters.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(6, '0');
  for (char& c : suffix) c = kLetters[pick(random)];
  // path += appends without a separator. A target of settings.ini in dir becomes
  // dir/.settings.ini, then gets a suffix such as dir/.settings.ini.aB3x9Q.
  std::filesystem::path name = directory / ".";
  name += target.filename();
  name += "." + suffix;
  return name;
}

}  // namespace

ReadResult ReadWholeFile(const std::filesystem::path& file) {
  system::FileReading reading = system::ReadRegularFile(file, kMaxFileBytes);
  ReadResult result;
  // A missing file counts as ok with empty bytes. Every other problem leaves ok false and sets
  // only error.
  switch (reading.problem) {
    case system::ReadProblem::None:
      result.ok = true;
      result.bytes = std::move(reading.bytes);
      break;
    case system::ReadProblem::Missing:
      result.ok = true;
      result.missing = true;
      break;
    case system::ReadProblem::CannotOpen:
      // Only the message is taken from Failure, since ReadResult has no field for the code.
      result.error = Failure("无法打开文件 ", file, "", reading.error).error;
      break;
    case system::ReadProblem::CannotInspect:
      result.error = Failure("无法查看文件 ", file, "", reading.error).error;
      break;
    case system::ReadProblem::NotRegular:
      result.error = system::PathToUtf8(file) + " 不是普通文件";
      break;
    case system::ReadProblem::TooLarge:
      result.error = TooLarge(file);
      break;
    case system::ReadProblem::CannotRead:
      result.error = Failure("无法读取文件 ", file, "", reading.error).error;
      break;
  }
  return result;
}

FileResult ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, Durability durability) {
  // The link is resolved first, so the temporary file and the rename work in the directory of the
  // file actually named.
  const std::filesystem::path target = system::FinalLinkTarget(file);
  std::filesystem::path directory = target.parent_path();
  // A bare file name has an empty parent, and "." puts the temporary file in the current
  // directory.
  if (directory.empty()) directory = ".";
  // The rename would replace a file the user marked read-only (the directory decides, not
  // the file): such a file, or one this process may not write, is left as it is.
  if (system::IsReadOnlyFile(target)) {
    return FileResult{false, "文件 " + system::PathToUtf8(target) + " 是只读的，没有改动它", EACCES};
  }

  const bool durable = durability == Durability::Synced;
  std::filesystem::path temporary;
  system::NewFileResult written{EEXIST};
  // A fresh random name is tried only while creation failed because the name exists, with at most
  // 100 names.
  for (int attempt = 0; attempt < 100 && written.error == EEXIST && written.failed == system::WriteStep::Create;
       ++attempt) {
    temporary = TemporaryName(directory, target);
    written = system::WriteNewOwnerOnlyFile(temporary, bytes, durable);
  }
  // The failed step chooses the message. Create names the directory, and every other step names
  // the target.
  if (!written) {
    switch (written.failed) {
      case system::WriteStep::Create:
        return Failure("无法在目录 ", directory, " 中创建文件", written.error);
      case system::WriteStep::Protect:
        return Failure("无法设置文件 ", target, " 的权限", written.error);
      case system::WriteStep::Write:
        return Failure("无法写入文件 ", target, "", written.error);
      case system::WriteStep::Sync:
        return Failure("无法把文件 ", target, " 写到磁盘", written.error);
    }
  }
  // The rename is the only step that touches the target. When it fails, the temporary file is
  // removed, any error from that removal is ignored, and the target keeps its old contents.
  if (const int error = system::RenameReplacing(temporary, target, durable); error != 0) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Failure("无法替换文件 ", target, "", error);
  }
  return FileResult{true, {}, 0};
}

}  // namespace velkor::settings
