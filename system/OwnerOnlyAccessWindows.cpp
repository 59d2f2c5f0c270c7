// SPDX-License-Identifier: MIT
#include "system/OwnerOnlyAccess.h"

#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

namespace velkor::system {
namespace {

// The process user's SID in its text form ("S-1-5-21-..."); empty on failure.
std::wstring UserSid(DWORD& error) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    error = GetLastError();
    return {};
  }
  const std::unique_ptr<void, decltype(&CloseHandle)> owned(token, CloseHandle);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    error = GetLastError();
    return {};
  }
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    error = GetLastError();
    return {};
  }
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

}  // namespace

OwnerOnlyAccess::OwnerOnlyAccess() {
  const std::wstring sid = UserSid(m_error);
  if (sid.empty()) return;
  // D:P = a protected DACL; one entry: allow (A) full file access (FA) to the user.
  const std::wstring sddl = L"D:P(A;;FA;;;" + sid + L")";
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &m_descriptor, nullptr)) {
    m_error = GetLastError();
    m_descriptor = nullptr;
    return;
  }
  m_attributes.nLength = sizeof m_attributes;
  m_attributes.lpSecurityDescriptor = m_descriptor;
  m_attributes.bInheritHandle = FALSE;
}

OwnerOnlyAccess::~OwnerOnlyAccess() {
  if (m_descriptor != nullptr) LocalFree(m_descriptor);
}

}  // namespace velkor::system
