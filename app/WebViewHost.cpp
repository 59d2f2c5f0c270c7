// SPDX-License-Identifier: MIT
#include "WebViewHost.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QResizeEvent>

#include "webview/WebViewFactory.h"

namespace velkor::app {

namespace {

const QString kPluginFile = QStringLiteral("velkor-webview.so");

}  // namespace

WebViewHost::WebViewHost(QWidget* parent) : QWidget(parent), m_pluginPath(DefaultPluginPath()) {}

bool WebViewHost::BrowserCanStart() {
  if (geteuid() != 0) return true;
  return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
         qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

QString WebViewHost::DefaultPluginPath() {
  const QDir programDirectory(QCoreApplication::applicationDirPath());
  const QString beside = programDirectory.filePath(kPluginFile);
  if (QFileInfo::exists(beside)) return beside;
  return QDir::cleanPath(programDirectory.filePath(QStringLiteral(VELKOR_WEBVIEW_FROM_BINDIR "/") + kPluginFile));
}

WebViewHost::NavigateResult WebViewHost::Navigate(const QUrl& url) {
  if (m_view == nullptr) {
    if (m_factory == nullptr) {
      // The loader is never unloaded: Qt WebEngine cannot be started twice in a process.
      auto* loader = new QPluginLoader(m_pluginPath, QCoreApplication::instance());
      m_factory = qobject_cast<webview::WebViewFactory*>(loader->instance());
      if (m_factory == nullptr) {
        const QString error = loader->errorString();
        delete loader;
        return {false, error.isEmpty() ? QStringLiteral("not a web view plugin: ") + m_pluginPath : error};
      }
    }
    m_view = m_factory->CreateView(this);
    m_view->setObjectName(QStringLiteral("网页框1_浏览器"));
    m_view->setGeometry(rect());
    m_view->show();
  }
  m_factory->Navigate(m_view, url);
  return {true, {}};
}

QUrl WebViewHost::currentUrl() const {
  if (m_view == nullptr) return {};
  return m_factory->CurrentUrl(m_view);
}

void WebViewHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_view != nullptr) m_view->setGeometry(rect());
}

}  // namespace velkor::app
