// SPDX-License-Identifier: MIT
#include "TempDir.h"

#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace velkor::testing {

// create_directory says whether it made the directory, so two tests never share one.
TempDir::TempDir() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  // sizeof kLetters counts the closing NUL, so indexes run 0 to 35 over the 36 letters and digits.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "velkor-test-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      m_path = base / name;
      // Mode 0700; a test that needs another user to reach it must widen it, and a failure here is
      // ignored.
      std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
      return;
    }
  }
  // With 100 names all taken there is no directory to give, so the test program stops.
  std::abort();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace velkor::testing
