// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace velkor::testing {

// A fresh directory under the system's temporary directory, removed with everything in
// it when the object goes. Tests never write anywhere else.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace velkor::testing
