// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace velkor::app {

// The place of the embedded browser 网页框1. The browser itself is heavy, so it is
// made on the first navigation and then fills this widget whatever size it gets.
class WebViewHost : public QWidget {
  Q_OBJECT

 public:
  explicit WebViewHost(QWidget* parent = nullptr);

  // Whether the embedded browser can start in this process. Its engine (Chromium) ends
  // the whole process when it runs as root inside its sandbox; only a user who has
  // turned the sandbox off himself (QTWEBENGINE_DISABLE_SANDBOX or --no-sandbox in
  // QTWEBENGINE_CHROMIUM_FLAGS) gets it as root.
  [[nodiscard]] static bool BrowserCanStart();

  void Navigate(const QUrl& url);

  // Null until the first navigation.
  [[nodiscard]] QWebEngineView* view() const { return m_view; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWebEngineView* m_view = nullptr;
};

}  // namespace velkor::app
