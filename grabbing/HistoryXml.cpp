// SPDX-License-Identifier: MIT
#include "HistoryXml.h"

#include <array>
#include <utility>

namespace velkor::grabbing {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";
constexpr int kMaxDepth = 256;  // a hostile file cannot exhaust the stack

// Byte by byte: a GBK trail byte is 0x40 or above, so none of the five special bytes is
// ever part of a character, while a stray lead byte must not swallow the byte after it.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '"': out.append("&quote;"); break;
      case '&': out.append("&amp;"); break;
      case '\'': out.append("&apos;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      default: out.push_back(c);
    }
  }
}

void WriteElement(std::string& out, const HistoryElement& e, int depth) {
  out.append("\r\n");
  out.append(static_cast<std::size_t>(depth), '\t');
  out.push_back('<');
  out.append(e.name);
  if (e.text.empty() && e.children.empty()) {
    out.append("/>");
    return;
  }
  out.push_back('>');
  AppendEscaped(out, e.text);
  for (const auto& child : e.children) WriteElement(out, child, depth + 1);
  if (!e.children.empty()) {
    out.append("\r\n");
    out.append(static_cast<std::size_t>(depth), '\t');
  }
  out.append("</");
  out.append(e.name);
  out.push_back('>');
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return !IsSpace(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'' && c != '?' && c != '!';
}

// A small recursive-descent reader over the bytes; every step checks the bounds.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : m_s(bytes) {}

  std::optional<HistoryElement> Document() {
    SkipMisc();
    HistoryElement root;
    if (!Element(root, 0)) return std::nullopt;
    SkipMisc();
    if (m_at != m_s.size()) return std::nullopt;
    return root;
  }

 private:
  bool StartsWith(std::string_view p) const { return m_s.substr(m_at).starts_with(p); }

  // Skips white space, the declaration, processing instructions, comments and DOCTYPE.
  void SkipMisc() {
    for (;;) {
      while (m_at < m_s.size() && IsSpace(m_s[m_at])) ++m_at;
      if (StartsWith("<?")) {
        if (!SkipPast("?>")) return;
      } else if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return;
      } else if (StartsWith("<!")) {
        if (!SkipPast(">")) return;
      } else {
        return;
      }
    }
  }

  bool SkipPast(std::string_view end) {
    const auto p = m_s.find(end, m_at);
    if (p == std::string_view::npos) {
      m_at = m_s.size();
      m_failed = true;
      return false;
    }
    m_at = p + end.size();
    return true;
  }

  std::string Name() {
    const std::size_t begin = m_at;
    while (m_at < m_s.size() && IsNameChar(m_s[m_at])) ++m_at;
    return std::string(m_s.substr(begin, m_at - begin));
  }

  // Skips attributes up to ">" or "/>"; returns false when the tag never closes.
  bool SkipAttributes(bool& selfClosing) {
    while (m_at < m_s.size()) {
      const char c = m_s[m_at];
      if (c == '"' || c == '\'') {
        const auto q = m_s.find(c, m_at + 1);
        if (q == std::string_view::npos) return false;
        m_at = q + 1;
      } else if (c == '>') {
        ++m_at;
        selfClosing = false;
        return true;
      } else if (c == '/' && m_at + 1 < m_s.size() && m_s[m_at + 1] == '>') {
        m_at += 2;
        selfClosing = true;
        return true;
      } else if (c == '<') {
        return false;
      } else {
        ++m_at;
      }
    }
    return false;
  }

  bool Element(HistoryElement& e, int depth) {
    if (depth > kMaxDepth || m_at >= m_s.size() || m_s[m_at] != '<') return false;
    ++m_at;
    e.name = Name();
    if (e.name.empty()) return false;
    bool selfClosing = false;
    if (!SkipAttributes(selfClosing)) return false;
    if (selfClosing) return true;
    ElementText text;
    for (;;) {
      if (m_at >= m_s.size()) return false;
      if (StartsWith("</")) {
        m_at += 2;
        if (Name() != e.name) return false;
        while (m_at < m_s.size() && IsSpace(m_s[m_at])) ++m_at;
        if (m_at >= m_s.size() || m_s[m_at] != '>') return false;
        ++m_at;
        break;
      }
      if (StartsWith("<!--")) {
        text.EndRun();
        if (!SkipPast("-->")) return false;
        continue;
      }
      if (StartsWith("<![CDATA[")) {
        text.EndRun();
        const std::size_t begin = m_at + 9;
        if (!SkipPast("]]>")) return false;
        text.AddVerbatim(m_s.substr(begin, m_at - 3 - begin));
        continue;
      }
      if (StartsWith("<?")) {
        text.EndRun();
        if (!SkipPast("?>")) return false;
        continue;
      }
      if (m_s[m_at] == '<') {
        text.EndRun();
        HistoryElement child;
        if (!Element(child, depth + 1)) return false;
        e.children.push_back(std::move(child));
        continue;
      }
      const auto next = m_s.find('<', m_at);
      const std::size_t end = next == std::string_view::npos ? m_s.size() : next;
      text.AddRaw(m_s.substr(m_at, end - m_at));
      m_at = end;
    }
    text.EndRun();
    e.text = e.children.empty() ? std::move(text.leaf) : std::move(text.mixed);
    return !m_failed;
  }

  // The text of an element, kept two ways until its end shows whether it has children.
  // A leaf keeps every byte (a publisher's name may begin or end with blanks). Beside
  // child elements the blanks around each run are layout, which the writer makes anew,
  // so they are dropped: hand-written text between elements then stays as it is instead
  // of gaining a line break and indentation at every save.
  struct ElementText {
    std::string leaf;
    std::string mixed;
    std::string run;  // escaped bytes of the run being read

    void AddRaw(std::string_view bytes) { run.append(bytes); }
    void AddVerbatim(std::string_view bytes) {
      leaf.append(bytes);
      mixed.append(bytes);
    }
    void EndRun() {
      leaf.append(UnescapeHistoryText(run));
      // Runs on either side of a child are kept apart by a blank, not run into one word.
      if (const std::string_view trimmed = TrimSpace(run); !trimmed.empty()) {
        if (!mixed.empty()) mixed.push_back(' ');
        mixed.append(UnescapeHistoryText(trimmed));
      }
      run.clear();
    }
  };

  static std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
  }

  std::string_view m_s;
  std::size_t m_at = 0;
  bool m_failed = false;
};

}  // namespace

std::string WriteHistoryXml(const HistoryElement& root) {
  std::string out(kDeclaration);
  WriteElement(out, root, 0);
  return out;
}

std::optional<HistoryElement> ParseHistoryXml(std::string_view bytes) { return Reader(bytes).Document(); }

std::string UnescapeHistoryText(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEscapes{{
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quote;", '"'},
  }};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [sequence, c] : kEscapes) {
        if (text.substr(i).starts_with(sequence)) {
          out.push_back(c);
          i += sequence.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace velkor::grabbing
