// SPDX-License-Identifier: MIT
#include "TempDir.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace velkor::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velkor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace velkor::testing
