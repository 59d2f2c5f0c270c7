// SPDX-License-Identifier: MIT
#include "RecordingWindow.h"

#include "text/Encoding.h"

namespace velkor::testing {

// The caption is held as GBK bytes, like the log texts, and m_enabled starts true, so Caption()
// and ButtonEnabled() answer before any SetStartButton call.
RecordingWindow::RecordingWindow(settings::Settings settings)
    : m_settings(std::move(settings)), m_caption(text::Utf8ToGbk("开始工作(&W)")) {}

void RecordingWindow::Edit(const std::function<void(settings::Settings&)>& change) {
  std::lock_guard lock(m_mutex);
  // The change runs under the lock, so an engine read on the work thread sees the settings wholly
  // before or wholly after it; the callback must not call back into this window, as the mutex is
  // not recursive.
  change(m_settings);
}

settings::Settings RecordingWindow::CurrentSettings() const {
  std::lock_guard lock(m_mutex);
  return m_settings;
}

std::vector<RecordingWindow::Call> RecordingWindow::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

std::vector<RecordingWindow::Call> RecordingWindow::CallsOf(Kind kind) const {
  std::lock_guard lock(m_mutex);
  std::vector<Call> out;
  for (const Call& c : m_calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

std::vector<std::string> RecordingWindow::LogTexts() const {
  std::vector<std::string> out;
  // CallsOf takes the lock itself, so this method must not lock as well.
  for (const Call& c : CallsOf(Kind::Log)) out.push_back(c.text);
  return out;
}

std::string RecordingWindow::Caption() const {
  std::lock_guard lock(m_mutex);
  return m_caption;
}

bool RecordingWindow::ButtonEnabled() const {
  std::lock_guard lock(m_mutex);
  return m_enabled;
}

bool RecordingWindow::WaitFor(const std::function<bool(const std::vector<Call>&)>& predicate,
                              std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // The predicate is checked under the lock, once at once and again after each notify from Record,
  // so it must not call this window's locking methods; false means the time-out passed with it
  // still false.
  return m_changed.wait_for(lock, timeout, [&] { return predicate(m_calls); });
}

int RecordingWindow::TextReads() const {
  std::lock_guard lock(m_mutex);
  return m_textReads;
}

std::string RecordingWindow::ReadText(std::string settings::Settings::*field) {
  std::lock_guard lock(m_mutex);
  // Only text reads are counted; ReadFlag, ReadShopArea and ReadZone leave m_textReads alone.
  ++m_textReads;
  return m_settings.*field;
}

bool RecordingWindow::ReadFlag(bool settings::Settings::*field) {
  std::lock_guard lock(m_mutex);
  return m_settings.*field;
}

int RecordingWindow::ReadShopArea() {
  std::lock_guard lock(m_mutex);
  return m_settings.shopArea;
}

bool RecordingWindow::ReadZone(int item) {
  std::lock_guard lock(m_mutex);
  // Items outside 0 to 3 read as unchecked instead of indexing past the four zones: item 4 or -1
  // gives false.
  return item >= 0 && item < 4 && m_settings.zones[static_cast<std::size_t>(item)];
}

std::string RecordingWindow::GrabbedCountText() {
  std::lock_guard lock(m_mutex);
  return m_grabbedCount;
}

void RecordingWindow::SetGrabbedCountText(const std::string& text) {
  {
    // The text is stored and the lock released before Record takes it again, so a waiter woken by
    // the recorded call already sees the new count.
    std::lock_guard lock(m_mutex);
    m_grabbedCount = text;
  }
  Record({Kind::GrabbedCount, text});
}

void RecordingWindow::AppendLog(const std::string& text, Colour colour) {
  Call c{Kind::Log, text};
  c.colour = colour;
  Record(std::move(c));
}

void RecordingWindow::AppendAccepted(const std::string& text, Colour colour) {
  Call c{Kind::Accepted, text};
  c.colour = colour;
  Record(std::move(c));
}

void RecordingWindow::SetStartButton(const std::string& caption, bool enabled) {
  {
    std::lock_guard lock(m_mutex);
    m_caption = caption;
    m_enabled = enabled;
  }
  Call c{Kind::StartButton, caption};
  c.enabled = enabled;
  Record(std::move(c));
}

void RecordingWindow::ShowMessage(const std::string& title, const std::string& text) {
  Call c{Kind::Message, text};
  c.title = title;
  Record(std::move(c));
}

void RecordingWindow::FlashTray(int flashes) {
  Call c{Kind::Flash};
  c.number = flashes;
  Record(std::move(c));
}

void RecordingWindow::ShowBalloon(const std::string& title, const std::string& text, int iconKind, int displayMs,
                                  bool autoHide) {
  Call c{Kind::Balloon, text};
  c.title = title;
  c.number = iconKind;
  c.displayMs = displayMs;
  c.autoHide = autoHide;
  Record(std::move(c));
}

void RecordingWindow::PlaySound(const std::string& path) { Record({Kind::Sound, path}); }

void RecordingWindow::Record(Call call) {
  {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
  }
  // Waiters are woken after the lock is released, and every recorded call wakes all of them to
  // recheck their predicates.
  m_changed.notify_all();
}

}  // namespace velkor::testing
