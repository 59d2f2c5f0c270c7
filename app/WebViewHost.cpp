// SPDX-License-Identifier: MIT
#include "WebViewHost.h"

#include <QResizeEvent>
#include <QWebEngineView>

namespace velkor::app {

WebViewHost::WebViewHost(QWidget* parent) : QWidget(parent) {}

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
