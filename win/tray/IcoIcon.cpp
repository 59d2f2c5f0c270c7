// SPDX-License-Identifier: MIT
#include "win/tray/IcoIcon.h"

#include <vector>

#include "icofile/IcoFile.h"

namespace velkor::win {
namespace {

// The format version CreateIconFromResourceEx asks for with icon resources.
constexpr DWORD kIconFormatVersion = 0x00030000;

}  // namespace

IcoIcon LoadIconFromIcoBytes(std::string_view bytes, int index) {
  const icofile::IcoImage image = icofile::FindIcoImage(bytes, index);
  IcoIcon result;
  result.width = image.width;
  result.height = image.height;
  if (image.data.empty()) return result;
  if (!icofile::IsPngImage(image.data) && !icofile::WholeDib(image.data)) return result;

  // The system wants writable bytes; a copy of its own, aligned for the DIB's fields.
  std::vector<BYTE> data(image.data.begin(), image.data.end());
  // 0 × 0 without LR_DEFAULTSIZE: the image's own size (the shell scales it), and no
  // LR_SHARED, so the icon is ours to destroy.
  result.icon.reset(CreateIconFromResourceEx(data.data(), static_cast<DWORD>(data.size()), TRUE, kIconFormatVersion,
                                             0, 0, LR_DEFAULTCOLOR));
  return result;
}

}  // namespace velkor::win
