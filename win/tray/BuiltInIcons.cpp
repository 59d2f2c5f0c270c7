// SPDX-License-Identifier: MIT
#include "win/tray/BuiltInIcons.h"

#include "win/ResourceIds.h"

namespace velkor::win {
namespace {

// Copies the RCDATA resource `id` of `module` into a string of its own; any failed step (not
// found, not loaded or locked) or a zero size gives an empty string.
std::string ResourceBytes(HMODULE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr || size == 0) return {};
  return std::string(static_cast<const char*>(bytes), size);
}

}  // namespace

std::vector<std::string> BuiltInFlashIcons(HMODULE module) {
  // Null stands for the running executable's own resources.
  if (module == nullptr) module = GetModuleHandleW(nullptr);
  // Red first, then yellow: TrayIcon::Flash shows the first one on its first tick.
  return {ResourceBytes(module, VELKOR_IDR_FLASH_RED), ResourceBytes(module, VELKOR_IDR_FLASH_YELLOW)};
}

}  // namespace velkor::win
