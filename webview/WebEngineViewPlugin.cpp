// SPDX-License-Identifier: MIT
#include "WebEngineViewPlugin.h"

#include <QWebEngineView>

namespace velkor::webview {

QWidget* WebEngineViewPlugin::CreateView(QWidget* parent) { return new QWebEngineView(parent); }

void WebEngineViewPlugin::Navigate(QWidget* view, const QUrl& url) {
  if (auto* browser = qobject_cast<QWebEngineView*>(view)) browser->load(url);
}

QUrl WebEngineViewPlugin::CurrentUrl(const QWidget* view) const {
  if (const auto* browser = qobject_cast<const QWebEngineView*>(view)) return browser->url();
  return {};
}

}  // namespace velkor::webview
