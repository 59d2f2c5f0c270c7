// SPDX-License-Identifier: MIT
#include "WebViewHost.h"

#include <unistd.h>

#include <QResizeEvent>

#include "PluginFiles.h"
#include "webview/WebViewFactory.h"

namespace velkor::app {

namespace {

const QString kPluginFile = QStringLiteral("velkor-webview.so");

}  // namespace

WebViewHost::WebViewHost(QWidget* parent) : QWidget(parent), m_pluginPath(DefaultPluginPath()) {}

bool WebViewHost::BrowserCanStart() {
  // Any user other than root can start the browser. As root, it starts only when the sandbox
  // variable is non-empty or the Chromium flags contain --no-sandbox.
  if (geteuid() != 0) return true;
  return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
         qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

QString WebViewHost::DefaultPluginPath() { return PluginFilePath(kPluginFile); }

WebViewHost::NavigateResult WebViewHost::Navigate(const QUrl& url) {
  if (m_view == nullptr) {
    // Only a successful load sets m_factory. A failed load leaves it null, so the next Navigate
    // tries to load the plugin again and returns its error again.
    if (m_factory == nullptr) {
      const auto plugin = LoadPluginInterface<webview::WebViewFactory>(m_pluginPath, QStringLiteral("web view"));
      if (plugin.instance == nullptr) return {false, plugin.error};
      m_factory = plugin.instance;
    }
    m_view = m_factory->CreateView(this);
    m_view->setObjectName(QStringLiteral("网页框1_浏览器"));
    // The view fills the host from the start, and resizeEvent keeps it that way.
    m_view->setGeometry(rect());
    m_view->show();
  }
  m_factory->Navigate(m_view, url);
  return {true, {}};
}

QUrl WebViewHost::currentUrl() const {
  // m_factory can still be null while no view exists, so this check must come before its use.
  if (m_view == nullptr) return {};
  return m_factory->CurrentUrl(m_view);
}

void WebViewHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_view != nullptr) m_view->setGeometry(rect());
}

}  // namespace velkor::app
