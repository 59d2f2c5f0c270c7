// SPDX-License-Identifier: MIT
#include "WebEngineViewPlugin.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWebEngineView>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context that every OpenGL context of the process shares with; Qt
// makes one at start only when told to before the application exists.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace velkor::webview {

namespace {

// The web engine composes its pages through OpenGL contexts shared with the window's. The
// program does not ask Qt for the shared context at start (it would map the whole software
// OpenGL stack for a page most runs never open), so it is made here, before the engine's
// first view.
void ProvideSharedOpenGLContext() {
  if (QOpenGLContext::globalShareContext() != nullptr) return;
  auto* shared = new QOpenGLContext(QCoreApplication::instance());
  shared->setFormat(QSurfaceFormat::defaultFormat());
  // As Qt does at start: the context is handed over even where it cannot be created (no
  // OpenGL, e.g. the offscreen platform); the engine then composes in software.
  shared->create();
  qt_gl_set_global_share_context(shared);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace

QWidget* WebEngineViewPlugin::CreateView(QWidget* parent) {
  ProvideSharedOpenGLContext();
  return new QWebEngineView(parent);
}

void WebEngineViewPlugin::Navigate(QWidget* view, const QUrl& url) {
  if (auto* browser = qobject_cast<QWebEngineView*>(view)) browser->load(url);
}

QUrl WebEngineViewPlugin::CurrentUrl(const QWidget* view) const {
  if (const auto* browser = qobject_cast<const QWebEngineView*>(view)) return browser->url();
  return {};
}

}  // namespace velkor::webview
