// SPDX-License-Identifier: MIT
// The Windows forms of the files layer: owner-only files by their ACL, the read-only
// attribute, the run directory lock's LockFileEx (tests/system holds what every system
// promises).

// windows.h first: the security headers need its types.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GbkLiterals.h"
#include "settings/AtomicFile.h"
#include "settings/RunDirectoryLock.h"
#include "support/TempDir.h"
#include "system/Files.h"
#include "system/PathText.h"

namespace velkor::settings {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  std::wstring sid;
  wchar_t* text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    sid = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return sid;
}

// Who the file's DACL lets in: the SIDs of its allow entries, as text ("S-1-5-18"). An
// unreadable DACL, or none (everyone may do anything), reads as {"(no DACL)"}.
std::vector<std::wstring> AllowedSids(const fs::path& file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return {L"(unreadable)"};
  }
  std::vector<std::wstring> sids;
  if (dacl == nullptr) sids.push_back(L"(no DACL)");
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &text)) {
      sids.emplace_back(text);
      LocalFree(text);
    }
  }
  LocalFree(descriptor);
  return sids;
}

// Only the user, and the system itself (Wine shows the file's Unix mode 0600 as the user
// and SYSTEM; real Windows keeps the program's entry for the user alone).
void ExpectOwnerOnly(const fs::path& file) {
  const std::wstring user = CurrentUserSid();
  const std::vector<std::wstring> allowed = AllowedSids(file);
  EXPECT_FALSE(allowed.empty());
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), user), allowed.end());
  for (const std::wstring& sid : allowed) {
    EXPECT_TRUE(sid == user || sid == L"S-1-5-18") << system::PathToUtf8(fs::path(sid)) << " may open the file";
  }
}

// A file written the ordinary way lets in more than its owner (the folder's inherited
// entries, or under Wine everyone's read for mode 0644): what the checks above must tell.
TEST(WindowsFiles, AnOrdinaryFileIsNotOwnerOnly) {
  const velkor::testing::TempDir temp;
  const fs::path file = temp.path() / "ordinary.txt";
  WriteBytes(file, "x");
  const std::vector<std::wstring> allowed = AllowedSids(file);
  const std::wstring user = CurrentUserSid();
  EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(),
                          [&](const std::wstring& sid) { return sid != user && sid != L"S-1-5-18"; }));
}

TEST(WindowsFiles, ANewFileIsForItsOwnerAlone) {
  const velkor::testing::TempDir temp;
  const fs::path file = temp.path() / system::PathFromUtf8("密码.ini");
  ASSERT_TRUE(system::WriteNewOwnerOnlyFile(file, "secret", true));
  EXPECT_EQ(ReadBytes(file), "secret");
  ExpectOwnerOnly(file);
}

TEST(WindowsFiles, AReplacedFileEndsUpForItsOwnerAlone) {
  const velkor::testing::TempDir temp;
  const fs::path file = temp.path() / "Configuration.dll";
  WriteBytes(file, "old");  // with the folder's inherited entries
  ASSERT_TRUE(ReplaceFileAtomically(file, "new"));
  EXPECT_EQ(ReadBytes(file), "new");
  ExpectOwnerOnly(file);
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    EXPECT_EQ(entry.path().filename(), "Configuration.dll") << "left behind";
  }
}

TEST(WindowsFiles, AFileMarkedReadOnlyIsLeftAsItIs) {
  const velkor::testing::TempDir temp;
  const fs::path file = temp.path() / "Configuration.dll";
  WriteBytes(file, "old");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  const FileResult result = ReplaceFileAtomically(file, "new");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("是只读的"), std::string::npos) << result.error;
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(file), "old");
}

// Windows locks belong to a handle: a second lock object of the same process is refused
// as another process would be, and reads the holder's pid past the locked byte.
TEST(WindowsRunDirectoryLock, OneOwnerAndTheOthersNameIt) {
  const velkor::testing::TempDir temp;
  RunDirectoryLock first(temp.path());
  ASSERT_TRUE(first.TryAcquire().acquired);
  EXPECT_EQ(ReadBytes(temp.path() / ".lock"), std::to_string(GetCurrentProcessId()) + "\n");

  RunDirectoryLock second(temp.path());
  const RunDirectoryLockAttempt refused = second.TryAcquire();
  EXPECT_FALSE(refused.acquired);
  EXPECT_EQ(refused.holder, static_cast<pid_t>(GetCurrentProcessId()));
  EXPECT_TRUE(refused.error.empty()) << refused.error;

  first.Release();
  EXPECT_TRUE(second.TryAcquire().acquired);
}

}  // namespace
}  // namespace velkor::settings
