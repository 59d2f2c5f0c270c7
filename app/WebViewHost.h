// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

namespace velkor::webview {
class WebViewFactory;
}

namespace velkor::app {

// The place of the embedded browser 网页框1. The browser (Qt WebEngine, with its
// OpenGL set-up and its helper processes) is heavy, so it lives in a plugin that is
// loaded on the first navigation; the browser widget then fills this widget whatever
// size it gets.
class WebViewHost : public QWidget {
  Q_OBJECT

 public:
  explicit WebViewHost(QWidget* parent = nullptr);

  // Whether the embedded browser can start in this process. Its engine (Chromium) ends
  // the whole process when it runs as root inside its sandbox; only a user who has
  // turned the sandbox off himself (QTWEBENGINE_DISABLE_SANDBOX or --no-sandbox in
  // QTWEBENGINE_CHROMIUM_FLAGS) gets it as root.
  [[nodiscard]] static bool BrowserCanStart();

  // Where an installed or built program finds the browser plugin: beside the program,
  // else in the library directory the install puts it in.
  [[nodiscard]] static QString DefaultPluginPath();

  // The plugin file; DefaultPluginPath() unless set before the first navigation.
  void SetPluginPath(const QString& path) { m_pluginPath = path; }
  [[nodiscard]] const QString& pluginPath() const { return m_pluginPath; }

  struct NavigateResult {
    bool shown = false;
    QString error;  // why the browser could not be made; empty when shown
  };
  // Loads the plugin and makes the browser on first use, then lets it go to url.
  [[nodiscard]] NavigateResult Navigate(const QUrl& url);

  // Null until the first navigation.
  [[nodiscard]] QWidget* view() const { return m_view; }
  // The address the browser shows; empty before the first navigation.
  [[nodiscard]] QUrl currentUrl() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString m_pluginPath;
  webview::WebViewFactory* m_factory = nullptr;  // owned by the plugin loader, never unloaded
  QWidget* m_view = nullptr;
};

}  // namespace velkor::app
