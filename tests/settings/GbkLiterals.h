// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "text/Encoding.h"

namespace velkor::settings::testing {

// The tests are written in UTF-8; the files and the record hold GBK.
inline std::string G(std::string_view utf8) { return text::Utf8ToGbk(utf8); }

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path Fixture(std::string_view name) {
  return std::filesystem::path(VELKOR_TEST_DATA_DIR) / name;
}

}  // namespace velkor::settings::testing
