/*
 * Turns Qt application events into overridable calls: install() hooks the running application,
 * after which state changes and file-open events reach the virtual methods.
 */
#include "engine/engine_app_delegate.h"

#include <QFileOpenEvent>
#include <QGuiApplication>

EngineAppDelegate::EngineAppDelegate(QObject* parent) : QObject(parent) {}

EngineAppDelegate::~EngineAppDelegate() = default;

void EngineAppDelegate::install() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) {
    return;
  }
  // The override is asked once, here, so a different answer later changes nothing. Calling
  // install() after construction matters too: from this base constructor the subclass's override
  // would not be reached.
  app->setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
  connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
      applicationDidBecomeActive();
    }
  });
  app->installEventFilter(this);
}

bool EngineAppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  return false;
}

void EngineAppDelegate::applicationDidBecomeActive() {}

void EngineAppDelegate::applicationOpenFiles(const QStringList& paths) {
  Q_UNUSED(paths);
}

bool EngineAppDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::FileOpen) {
    const QString path = static_cast<QFileOpenEvent*>(event)->file();
    if (!path.isEmpty()) {
      applicationOpenFiles({path});
    }
    // The event is consumed even when its path is empty.
    return true;
  }
  return QObject::eventFilter(watched, event);
}
