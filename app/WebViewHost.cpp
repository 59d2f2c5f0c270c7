// SPDX-License-Identifier: MIT
#include "WebViewHost.h"

#include <unistd.h>

#include <QResizeEvent>
#include <QWebEngineView>

namespace velkor::app {

WebViewHost::WebViewHost(QWidget* parent) : QWidget(parent) {}

bool WebViewHost::BrowserCanStart() {
  if (geteuid() != 0) return true;
  return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
         qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

void WebViewHost::Navigate(const QUrl& url) {
  if (m_view == nullptr) {
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("网页框1_浏览器"));
    m_view->setGeometry(rect());
    m_view->show();
  }
  m_view->load(url);
}

void WebViewHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_view != nullptr) m_view->setGeometry(rect());
}

}  // namespace velkor::app
