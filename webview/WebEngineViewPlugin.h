// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include "webview/WebViewFactory.h"

namespace velkor::webview {

// The embedded browser as Qt WebEngine's QWebEngineView.
class WebEngineViewPlugin final : public QObject, public WebViewFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID VELKOR_WEBVIEW_FACTORY_IID)
  Q_INTERFACES(velkor::webview::WebViewFactory)

 public:
  QWidget* CreateView(QWidget* parent) override;
  void Navigate(QWidget* view, const QUrl& url) override;
  QUrl CurrentUrl(const QWidget* view) const override;
};

}  // namespace velkor::webview
