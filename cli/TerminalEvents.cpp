// SPDX-License-Identifier: MIT
#include "TerminalEvents.h"

#include "text/Encoding.h"

namespace velkor::cli {
namespace {

using engine::Colour;

const char* AnsiColour(Colour colour) {
  switch (colour) {
    case Colour::Red:
      return "\x1b[31m";
    case Colour::Purple:
      return "\x1b[35m";
    case Colour::Blue:
      return "\x1b[34m";
    case Colour::Violet:
      return "\x1b[95m";
    case Colour::Notice:
      return "\x1b[90m";
    case Colour::Black:
      break;
  }
  return "";  // black: the terminal's own colour, readable on dark backgrounds too
}

// A log text as terminal lines: UTF-8, LF line ends, and no control bytes from the
// platform's pages that could move the cursor or recolour the terminal.
std::string TerminalText(const std::string& gbk) {
  const std::string utf8 = text::GbkToUtf8(gbk);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += '?';
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

TerminalEvents::TerminalEvents(std::ostream& out, std::ostream& err, bool colours)
    : m_out(out), m_err(err), m_colours(colours) {}

std::string TerminalEvents::LastMessage() const {
  std::lock_guard lock(m_mutex);
  return m_lastMessage;
}

bool TerminalEvents::OutputClosed() const {
  std::lock_guard lock(m_mutex);
  return m_outputClosed;
}

void TerminalEvents::PrintNote(const std::string& utf8Line) {
  std::lock_guard lock(m_mutex);
  m_err << "velkor-grab: " << utf8Line << "\n";
  m_err.flush();
}

void TerminalEvents::AppendLog(const std::string& text, Colour colour) { Print(text, colour, ""); }

void TerminalEvents::AppendAccepted(const std::string& text, Colour colour) { Print(text, colour, "[已接任务] "); }

void TerminalEvents::Print(const std::string& gbk, Colour colour, const char* mark) {
  std::string line = mark + TerminalText(gbk);
  const bool endsLine = !line.empty() && line.back() == '\n';
  if (endsLine) line.pop_back();
  std::lock_guard lock(m_mutex);
  if (m_outputClosed) return;
  const char* on = m_colours ? AnsiColour(colour) : "";
  m_out << on << line << (*on != '\0' ? "\x1b[0m" : "") << (endsLine ? "\n" : "");
  m_out.flush();
  // A write to a pipe whose reader has gone fails (SIGPIPE is ignored): the run stops.
  m_outputClosed = !m_out;
}

// The runner's own lines on standard error say how the work went; the state itself has
// no control to draw.
void TerminalEvents::WorkStateChanged(engine::WorkState) {}

void TerminalEvents::WorkEnded(engine::WorkEnd why) {
  if (why != engine::WorkEnd::Failed) return;
  std::lock_guard lock(m_mutex);
  m_err << "velkor-grab: 工作意外中止，详见上面的日志。\n";
  m_err.flush();
}

void TerminalEvents::ShowMessage(const std::string& title, const std::string& text) {
  const std::string message = TerminalText(text);
  std::lock_guard lock(m_mutex);
  m_lastMessage = message;
  m_err << "velkor-grab: " << TerminalText(title) << message << "\n";
  m_err.flush();
}

// Once, where the runner says what concerns the user rather than the platform's work.
void TerminalEvents::ReportProblem(const std::string& text) {
  std::string line = TerminalText(text);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::lock_guard lock(m_mutex);
  m_err << "velkor-grab: " << line << "\n";
  m_err.flush();
}

}  // namespace velkor::cli
