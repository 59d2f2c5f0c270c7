// SPDX-License-Identifier: MIT
#pragma once

// Windows only: the errno that stands for a Windows error code in the program's
// messages (text::SystemErrorText); EIO for codes without a close errno.
namespace velkor::system {

[[nodiscard]] int ErrnoFromWindowsError(unsigned long error);

}  // namespace velkor::system
