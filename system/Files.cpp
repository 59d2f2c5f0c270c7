// SPDX-License-Identifier: MIT
#include "system/Files.h"

#include <system_error>

namespace velkor::system {

std::filesystem::path FinalLinkTarget(const std::filesystem::path& file) {
  std::filesystem::path target = file;
  // At most 40 hops, so a cycle such as a -> b -> a ends, returning the link it stopped on.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return target;
    // A relative target is read against the link's own folder: /x/l -> ../f gives /x/../f.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

}  // namespace velkor::system
