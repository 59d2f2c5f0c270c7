// SPDX-License-Identifier: MIT
#include "QtWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <utility>

#include "Dialogs.h"
#include "GbkConversion.h"
#include "LiveSettings.h"
#include "LogView.h"
#include "MainWindowForm.h"
#include "SoundPlayer.h"
#include "TrayPort.h"

namespace velkor::app {

// Only references are stored; the window's controls, LiveSettings and the ports must outlive this
// object.
QtWindow::QtWindow(const MainWindowForm& form, LiveSettings& live, Dialogs& dialogs, TrayPort& tray,
                   SoundPlayer& sound)
    : m_form(form), m_live(live), m_dialogs(dialogs), m_tray(tray), m_sound(sound) {}

// Runs the call directly on the object's own thread, where a blocking queued call would wait on
// itself. From any other thread it blocks until the main thread has run the call.
template <class Call>
void QtWindow::OnMainThread(Call&& call) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  // The main thread keeps handling events while the program waits for the work thread
  // at exit, so this wait always ends.
  QMetaObject::invokeMethod(this, std::forward<Call>(call), Qt::BlockingQueuedConnection);
}

// Reads go straight to LiveSettings without the hop to the main thread that the writes below take.
std::string QtWindow::ReadText(std::string settings::Settings::*field) { return m_live.Text(field); }
bool QtWindow::ReadFlag(bool settings::Settings::*field) { return m_live.Flag(field); }
int QtWindow::ReadShopArea() { return m_live.ShopArea(); }
bool QtWindow::ReadZone(int item) { return m_live.Zone(item); }
std::string QtWindow::GrabbedCountText() { return m_live.GrabbedCountText(); }

void QtWindow::SetGrabbedCountText(const std::string& text) {
  // Capturing text by reference holds because OnMainThread returns only after the call has run;
  // the same applies to each lambda below.
  OnMainThread([this, &text] { m_form.grabbedCount->setText(FromGbk(text)); });
}

void QtWindow::AppendLog(const std::string& text, Colour colour) {
  OnMainThread([this, &text, colour] { AppendColouredText(*m_form.activityLog, FromGbk(text), colour); });
}

void QtWindow::AppendAccepted(const std::string& text, Colour colour) {
  OnMainThread([this, &text, colour] { AppendColouredText(*m_form.acceptedList, FromGbk(text), colour); });
}

void QtWindow::SetStartButton(const std::string& caption, bool enabled) {
  OnMainThread([this, &caption, enabled] {
    m_form.startButton->setText(FromGbk(caption));
    m_form.startButton->setEnabled(enabled);
  });
}

void QtWindow::ShowMessage(const std::string& title, const std::string& text) {
  // The calling thread stays blocked until the user closes the box, since ShowMessage runs the box
  // to completion inside the call.
  OnMainThread([this, &title, &text] { m_dialogs.ShowMessage(FromGbk(title), FromGbk(text)); });
}

void QtWindow::FlashTray(int flashes) {
  OnMainThread([this, flashes] { m_tray.Flash(flashes); });
}

void QtWindow::ShowBalloon(const std::string& title, const std::string& text, int iconKind, int displayMs,
                           bool autoHide) {
  OnMainThread([this, &title, &text, iconKind, displayMs, autoHide] {
    m_tray.ShowBalloon(FromGbk(title), FromGbk(text), iconKind, displayMs, autoHide);
  });
}

void QtWindow::PlaySound(const std::string& path) {
  // Here the path arrives as GBK and is converted from it, unlike the alert path in
  // QtEngineEvents, which is taken from the box as it is.
  OnMainThread([this, &path] { m_sound.Play(FromGbk(path)); });
}

}  // namespace velkor::app
