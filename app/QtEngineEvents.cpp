// SPDX-License-Identifier: MIT
#include "QtEngineEvents.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <utility>

#include "Dialogs.h"
#include "GbkConversion.h"
#include "LogView.h"
#include "MainWindowForm.h"
#include "SoundPlayer.h"
#include "TrayPort.h"

namespace velkor::app {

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
  return {QStringLiteral("开始工作(&W)"), true};
}

QtEngineEvents::QtEngineEvents(const MainWindowForm& form, Dialogs& dialogs, TrayPort& tray, SoundPlayer& sound,
                               std::filesystem::path runDirectory)
    : m_form(form), m_dialogs(dialogs), m_tray(tray), m_sound(sound), m_runDirectory(std::move(runDirectory)) {}

template <class Call>
void QtEngineEvents::OnMainThread(Call&& call) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  // The main thread keeps handling events while the program waits for the work thread
  // at exit, so this wait always ends.
  QMetaObject::invokeMethod(this, std::forward<Call>(call), Qt::BlockingQueuedConnection);
}

void QtEngineEvents::AppendLog(const std::string& text, engine::Colour colour) {
  OnMainThread([this, &text, colour] { AppendColouredText(*m_form.activityLog, FromGbk(text), colour); });
}

void QtEngineEvents::AppendAccepted(const std::string& text, engine::Colour colour) {
  OnMainThread([this, &text, colour] { AppendColouredText(*m_form.acceptedList, FromGbk(text), colour); });
}

void QtEngineEvents::WorkStateChanged(engine::WorkState state) {
  OnMainThread([this, state] {
    const StartButtonLook look = StartButtonLookOf(state);
    m_form.startButton->setText(look.caption);
    m_form.startButton->setEnabled(look.enabled);
  });
}

void QtEngineEvents::GrabbedCountChanged(int count) {
  OnMainThread([this, count] { m_form.grabbedCount->setText(QString::number(count)); });
}

void QtEngineEvents::ShowMessage(const std::string& title, const std::string& text) {
  OnMainThread([this, &title, &text] { m_dialogs.ShowMessage(FromGbk(title), FromGbk(text)); });
}

void QtEngineEvents::ReportProblem(const std::string& text) { AppendLog(text, engine::Colour::Red); }

void QtEngineEvents::TaskWon(const grabbing::TaskRecord&, std::chrono::milliseconds) {
  OnMainThread([this] {
    constexpr int kFlashes = 20;
    constexpr int kBalloonInformation = 1;
    constexpr int kBalloonMs = 6000;
    m_tray.Flash(kFlashes);
    m_tray.ShowBalloon(QStringLiteral("任务提示"), QStringLiteral("您接到一个任了，赶快去看看吧"), kBalloonInformation,
                       kBalloonMs, true);
    if (!m_form.soundAlert->isChecked()) return;
    // The path as the box shows it: a file name never passes through GBK.
    QString sound = m_form.soundPath->text();
    if (sound.isEmpty()) sound = QString::fromStdString((m_runDirectory / "WAV" / "ring.wav").string());
    m_sound.Play(sound);
  });
}

}  // namespace velkor::app
