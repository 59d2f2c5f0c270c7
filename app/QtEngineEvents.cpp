// SPDX-License-Identifier: MIT
#include "QtEngineEvents.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "Dialogs.h"
#include "GbkConversion.h"
#include "LogView.h"
#include "MainWindowForm.h"
#include "SoundPlayer.h"
#include "TrayPort.h"

namespace velkor::app {

// Stopping disables the button so the user cannot ask again while the work winds down.
StartButtonLook StartButtonLookOf(engine::WorkState state) {
  switch (state) {
    case engine::WorkState::Idle:
      return {QStringLiteral("开始工作(&W)"), true};
    case engine::WorkState::LoggingIn:  // a login that cannot succeed must be stoppable
    case engine::WorkState::Working:
      return {QStringLiteral("停止工作(&W)"), true};
    case engine::WorkState::Stopping:
      return {QStringLiteral("正在停止..."), false};
  }
  // Reached only for a value outside the enumerators, which then shows as Idle.
  return {QStringLiteral("开始工作(&W)"), true};
}

QtEngineEvents::QtEngineEvents(const MainWindowForm& form, Dialogs& dialogs, TrayPort& tray, SoundPlayer& sound,
                               std::filesystem::path runDirectory, std::size_t queueCapacity)
    : m_form(form),
      m_dialogs(dialogs),
      m_tray(tray),
      m_sound(sound),
      m_runDirectory(std::move(runDirectory)),
      m_queue(queueCapacity) {}

// The texts are converted on the sending thread: the main thread only draws.
void QtEngineEvents::AppendLog(const std::string& text, engine::Colour colour) {
  // PostText carries the target view, the converted text and the colour; the drawing itself
  // happens later on the main thread.
  m_queue.PostText(*m_form.activityLog, FromGbk(text), colour);
}

void QtEngineEvents::AppendAccepted(const std::string& text, engine::Colour colour) {
  m_queue.PostText(*m_form.acceptedList, FromGbk(text), colour);
}

void QtEngineEvents::WorkStateChanged(engine::WorkState state) {
  // Idle is the work's last word: once it is shown, so is everything the work sent.
  if (state == engine::WorkState::Idle) {
    // PostAndWait blocks the work thread until the main thread has run this call. Because the
    // queue keeps order, every event posted before it has been shown by then.
    m_queue.PostAndWait([this, state] { ShowWorkState(state); });
    return;
  }
  m_queue.Post([this, state] { ShowWorkState(state); });
}

void QtEngineEvents::ShowWorkState(engine::WorkState state) {
  const StartButtonLook look = StartButtonLookOf(state);
  m_form.startButton->setText(look.caption);
  m_form.startButton->setEnabled(look.enabled);
}

void QtEngineEvents::GrabbedCountChanged(int count) {
  m_queue.Post([this, count] { m_form.grabbedCount->setText(QString::number(count)); });
}

void QtEngineEvents::ShowMessage(const std::string& title, const std::string& text) {
  // Title and text are converted to QString before posting, so the queued call owns its copies.
  // The work thread stays blocked until the box is closed.
  m_queue.PostAndWait(
      [this, title = FromGbk(title), text = FromGbk(text)] { m_dialogs.ShowMessage(title, text); });
}

// A problem becomes a red line in the activity log; it takes the same route as any other log text.
void QtEngineEvents::ReportProblem(const std::string& text) { AppendLog(text, engine::Colour::Red); }

// The task and reaction time are not used; a win only triggers the announcement on the main
// thread.
void QtEngineEvents::TaskWon(const grabbing::TaskRecord&, std::chrono::milliseconds) {
  m_queue.Post([this] { AnnounceWin(); });
}

void QtEngineEvents::AnnounceWin() {
  constexpr int kFlashes = 20;
  // Passed to TrayPort::ShowBalloon as its icon kind.
  constexpr int kBalloonInformation = 1;
  constexpr int kBalloonMs = 6000;
  m_tray.Flash(kFlashes);
  m_tray.ShowBalloon(QStringLiteral("任务提示"), QStringLiteral("您接到一个任了，赶快去看看吧"), kBalloonInformation,
                     kBalloonMs, true);
  if (!m_form.soundAlert->isChecked()) return;
  // The path as the box shows it: a file name never passes through GBK.
  QString sound = m_form.soundPath->text();
  // With an empty box and a run directory of /opt/v, the default sound is /opt/v/WAV/ring.wav.
  if (sound.isEmpty()) sound = QString::fromStdString((m_runDirectory / "WAV" / "ring.wav").string());
  m_sound.Play(sound);
}

}  // namespace velkor::app
