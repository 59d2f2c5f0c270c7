// SPDX-License-Identifier: MIT
// The integer reader over any bytes, against a model written from its definition: full-
// width ASCII forms and the ideographic space read as ASCII, leading white space, a sign,
// decimal digits, saturation at the int range.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "text/IntegerValue.h"

namespace {

int Model(std::string_view text) {
  // The characters of the text, double-byte ones whole; the forms that read as ASCII
  // become that ASCII byte, every other double-byte character a byte that reads as nothing.
  std::string ascii;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || i + 1 == text.size()) {
      ascii += static_cast<char>(c);
      continue;
    }
    const auto t = static_cast<unsigned char>(text[++i]);
    if (c == 0xA3 && t >= 0xA1) {
      ascii += static_cast<char>(t - 0x80);
    } else if (c == 0xA1 && t == 0xA1) {
      ascii += ' ';
    } else {
      ascii += '\x80';
    }
  }
  std::size_t i = ascii.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0;
  long long sign = 1;
  if (ascii[i] == '+' || ascii[i] == '-') sign = ascii[i++] == '-' ? -1 : 1;
  long long value = 0;
  for (; i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'; ++i) {
    if (value <= LLONG_MAX / 100) value = value * 10 + (ascii[i] - '0');
  }
  value *= sign;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VELKOR_FUZZ_CHECK(velkor::text::IntegerValue(text) == Model(text), "the integer value follows its definition");
  return 0;
}
