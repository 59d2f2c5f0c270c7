// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace velkor::win {

struct IconDeleter {
  void operator()(HICON icon) const noexcept {
    if (icon != nullptr) DestroyIcon(icon);
  }
};

// An icon this program made (CreateIconFromResourceEx, CopyIcon), destroyed with its owner.
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

}  // namespace velkor::win
