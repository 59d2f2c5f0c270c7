// SPDX-License-Identifier: MIT
#include "IniFile.h"

#include <optional>
#include <utility>

#include "text/Encoding.h"

namespace velkor::settings {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// White space as the Windows profile reader skips it (0x1A is the old end-of-file mark).
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

bool IsLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII case-insensitive equality that steps over double-byte characters as units.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file as the scanner sees it.
struct Line {
  std::size_t begin = 0;  // first byte of the line
  std::size_t next = 0;   // first byte after its LF (or the end of the file)
  bool terminated = false;
  std::string_view content;  // trimmed
  bool header = false;
  std::string_view name;                  // section name of a header, key of an entry
  std::optional<std::string_view> value;  // of an entry with "="
};

class LineScanner {
 public:
  explicit LineScanner(std::string_view bytes) : m_bytes(bytes) {}

  bool Next(Line& line) {
    if (m_pos >= m_bytes.size()) return false;
    line = Line{};
    line.begin = m_pos;
    const std::size_t lf = m_bytes.find('\n', m_pos);
    line.terminated = lf != std::string_view::npos;
    line.next = line.terminated ? lf + 1 : m_bytes.size();
    m_pos = line.next;
    line.content = Trim(m_bytes.substr(line.begin, line.next - line.begin));
    const std::string_view c = line.content;
    if (c.empty()) return true;
    if (c.front() == '[') {
      const std::size_t close = c.rfind(']');
      if (close != std::string_view::npos && close > 0) {
        line.header = true;
        line.name = c.substr(1, close - 1);
        return true;
      }
    }
    const std::size_t eq = c.find('=');  // never a GBK trail byte: those are 0x40 and up
    if (eq == std::string_view::npos) {
      line.name = c;
    } else {
      line.name = Trim(c.substr(0, eq));
      line.value = Trim(c.substr(eq + 1));
    }
    return true;
  }

 private:
  std::string_view m_bytes;
  std::size_t m_pos = 0;
};

// The longest start of value of at most limit bytes that does not split a character.
std::string_view CutToCharacters(std::string_view value, std::size_t limit) {
  if (value.size() <= limit) return value;
  std::size_t pos = 0;
  while (pos < limit) {
    const std::size_t step = (IsLeadByte(value[pos]) && pos + 1 < value.size()) ? 2 : 1;
    if (pos + step > limit) break;
    pos += step;
  }
  return value.substr(0, pos);
}

std::string_view StripMatchingQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& file) {
  ReadResult read = ReadWholeFile(file);
  return IniFile(read.ok ? std::move(read.bytes) : std::string());
}

std::string IniFile::Read(std::string_view section, std::string_view key) const {
  section = UpToNul(section);
  key = UpToNul(key);
  LineScanner scanner(m_bytes);
  Line line;
  bool inSection = false;
  while (scanner.Next(line)) {
    if (line.header) {
      if (inSection) break;  // only the first section of the name counts
      inSection = SameName(line.name, section);
      continue;
    }
    if (!inSection || line.content.empty() || !SameName(line.name, key)) continue;
    if (!line.value) return {};
    std::string_view value = UpToNul(*line.value);
    value = StripMatchingQuotes(value);
    return std::string(CutToCharacters(value, kProfileValueLimit));
  }
  return {};
}

FileResult IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  section = UpToNul(section);
  key = UpToNul(key);
  value = UpToNul(value);
  for (const std::string_view text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
      return FileResult{false, "配置项“" + text::GbkToUtf8(key) + "”含有换行，不能写入配置文件", 0};
    }
  }
  std::string entry;
  entry.reserve(key.size() + 1 + value.size() + kLineEnd.size());
  entry.append(key).append("=").append(value).append(kLineEnd);

  LineScanner scanner(m_bytes);
  Line line;
  bool inSection = false;
  // After the header or the last non-blank line of the section: where a new key goes.
  std::optional<Line> last;
  while (scanner.Next(line)) {
    if (line.header) {
      if (inSection) break;
      if (SameName(line.name, section)) {
        inSection = true;
        last = line;
      }
      continue;
    }
    if (!inSection || line.content.empty()) continue;
    if (SameName(line.name, key)) {
      m_bytes.replace(line.begin, line.next - line.begin, entry);
      return FileResult{true, {}, 0};
    }
    last = line;
  }
  if (last) {
    // The line may be the file's last one without a line end: end it first.
    if (!last->terminated) entry.insert(0, kLineEnd);
    m_bytes.insert(last->next, entry);
    return FileResult{true, {}, 0};
  }
  if (!m_bytes.empty() && m_bytes.back() != '\n') m_bytes.append(kLineEnd);
  m_bytes.append("[").append(section).append("]").append(kLineEnd).append(entry);
  return FileResult{true, {}, 0};
}

IniFileUpdate::IniFileUpdate(std::filesystem::path file) : m_file(std::move(file)) {
  ReadResult read = ReadWholeFile(m_file);
  if (read.ok) {
    m_document = IniFile(std::move(read.bytes));
  } else {
    m_loadError = std::move(read.error);
  }
}

void IniFileUpdate::Write(std::string_view section, std::string_view key, std::string_view value) {
  if (FileResult result = m_document.Write(section, key, value); !result && m_writeError.empty()) {
    m_writeError = std::move(result.error);
  }
}

FileResult IniFileUpdate::Store(Durability durability) const {
  // Storing over a file that could not be read would lose its other lines.
  if (!m_loadError.empty()) return FileResult{false, m_loadError};
  if (!m_writeError.empty()) return FileResult{false, m_writeError};
  return ReplaceFileAtomically(m_file, m_document.bytes(), durability);
}

}  // namespace velkor::settings
