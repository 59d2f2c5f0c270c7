// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <system_error>

namespace velkor::win {

std::wstring InstanceMutexName(const std::filesystem::path& runDirectory) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(runDirectory, error), error);
  if (full.empty()) full = runDirectory;
  std::wstring text = full.make_preferred().wstring();
  while (text.size() > 3 && text.back() == L'\\') text.pop_back();
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  // FNV-1a over the UTF-16 code units.
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : text) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t digits[17];
  std::swprintf(digits, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return std::wstring(L"Local\\Velkor维柯网平台抢任务系统V3.0-") + digits;
}

SingleInstance::SingleInstance(const std::filesystem::path& runDirectory) {
  const std::wstring name = InstanceMutexName(runDirectory);
  m_mutex.reset(CreateMutexW(nullptr, TRUE, name.c_str()));
  // An existing mutex belongs to a copy that runs: the name lives only as long as a
  // handle to it, so a copy that died leaves none.
  m_acquired = m_mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace velkor::win
