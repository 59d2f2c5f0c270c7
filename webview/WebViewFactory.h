// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QUrl>

class QWidget;

namespace velkor::webview {

// What the window asks of the embedded browser. The browser (Qt WebEngine) lives in a
// plugin that the window loads the first time the user opens a page inside it, so that
// a start of the program neither maps the browser's libraries nor sets up OpenGL.
class WebViewFactory {
 public:
  virtual ~WebViewFactory() = default;

  // A new browser widget on parent, showing nothing yet.
  [[nodiscard]] virtual QWidget* CreateView(QWidget* parent) = 0;
  // Lets a widget made by CreateView navigate to url.
  virtual void Navigate(QWidget* view, const QUrl& url) = 0;
  // The address a widget made by CreateView shows now.
  [[nodiscard]] virtual QUrl CurrentUrl(const QWidget* view) const = 0;
};

}  // namespace velkor::webview

#define VELKOR_WEBVIEW_FACTORY_IID "org.velkor.TaskGrabber.WebViewFactory/1"
Q_DECLARE_INTERFACE(velkor::webview::WebViewFactory, VELKOR_WEBVIEW_FACTORY_IID)
