// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/AtomicFile.h"

// A private-profile (INI) file with the effect of the Windows functions
// GetPrivateProfileStringA (empty default, 10,240-byte buffer) and
// WritePrivateProfileStringA, on GBK bytes:
//
// - A line ends at LF (CR LF and lone LF both work). Blanks (space, tab, CR, VT, FF and
//   the old end-of-file mark 0x1A) around a line, a key or a value are not part of them.
//   A line whose first non-blank byte is "[" and which holds a "]" is a section header,
//   its name between the "[" and the last "]". Any other non-blank line
//   is an entry: the key up to the first "=", the value after it (a line without "=" is a
//   key without a value, read as the empty text). Comments are not special: ";x=1" is
//   the key ";x", which nobody asks for.
// - Section and key names compare without regard to ASCII case; a double-byte character
//   compares exactly, so a GBK trail byte that happens to be a letter is not folded.
// - The first section of a name counts, and in it the first entry of a key.
// - Texts passed in end at their first NUL byte, as C strings do.
namespace velkor::settings {

// At most this many bytes of a value come back: the 10,240-byte buffer less its NUL.
inline constexpr std::size_t kProfileValueLimit = 10239;

// The bytes of one INI file, held in memory. Writes change only the lines they must;
// every other byte stays as it was.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string bytes) : m_bytes(std::move(bytes)) {}

  // The file as it is on disk; a missing or unreadable file is an empty document.
  [[nodiscard]] static IniFile Load(const std::filesystem::path& file);

  // The value of key in section, as GetPrivateProfileStringA returns it: empty when the
  // section or key is missing; a value enclosed in matching quotation marks (both " or
  // both ') without them; cut to kProfileValueLimit bytes, never inside a double-byte
  // character; cut at a NUL byte.
  [[nodiscard]] std::string Read(std::string_view section, std::string_view key) const;

  // Sets key in section to value, as WritePrivateProfileStringA does: an existing key's
  // line is replaced in place by "key=value"; a new key goes after the last non-blank
  // line of its section; a missing section is added at the end of the file with the key.
  // Every line written ends in CR LF; value is written as given, with no quoting.
  // A section, key or value holding CR or LF is refused and nothing changes: it would add
  // lines (even a section) to the file, and only its first line would ever read back.
  FileResult Write(std::string_view section, std::string_view key, std::string_view value);

  [[nodiscard]] const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// Several writes to one file, applied in memory and stored once, atomically. The bytes
// stored are those that the same writes, made one by one with WritePrivateProfileStringA, would
// have left. A file that exists but cannot be read is never replaced: Store reports it.
class IniFileUpdate {
 public:
  explicit IniFileUpdate(std::filesystem::path file);

  // As IniFile::Write; a refused write makes Store fail, so nothing is stored.
  void Write(std::string_view section, std::string_view key, std::string_view value);
  [[nodiscard]] const IniFile& document() const { return m_document; }

  // Writes the file (mode 0600) through ReplaceFileAtomically.
  FileResult Store(Durability durability = Durability::Synced) const;

 private:
  std::filesystem::path m_file;
  IniFile m_document;
  std::string m_loadError;
  std::string m_writeError;  // the first refused write
};

}  // namespace velkor::settings
