/*
 * Creates the bus and root view, then loads the App library and hands both to its entry function.
 * The App is unbound from the bus before the view goes away.
 */
#include "engine/engine_view_controller.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "engine/engine_binding.h"

EngineViewController::EngineViewController(QObject* parent)
    : QObject(parent), _bus(new EngineChannelBus(this)), _view(new QWidget), _appLibraryPath(defaultAppLibraryPath()) {
  _view->setObjectName("engineRootView");
}

EngineViewController::~EngineViewController() {
  // The bus is a child of this object and is deleted only by the QObject destructor, so it can
  // still be used here.
  EngineBinding::unbind(_bus->appMessenger());
  // A root view that never went into a window is still ours.
  if (_view && !_view->parent()) {
    delete _view;
  }
}

QString EngineViewController::defaultAppLibraryPath() {
  return QCoreApplication::applicationDirPath() + "/" + engineAppLibraryName;
}

bool EngineViewController::run(QString* error) {
  auto fail = [error](const QString& why) {
    if (error) {
      *error = why;
    }
    return false;
  };
  // Checked first so that a missing file gets its own message instead of the loader's.
  if (!QFileInfo(_appLibraryPath).isFile()) {
    return fail(QString("cannot start: the application library %1 does not exist").arg(_appLibraryPath));
  }
  // QLibrary does not unload in its destructor, so the App's code stays loaded after the
  // controller is gone.
  _library.setFileName(_appLibraryPath);
  if (!_library.load()) {
    return fail(QString("cannot start: loading the application library %1 failed: %2")
                    .arg(_appLibraryPath, _library.errorString()));
  }
  auto entry = reinterpret_cast<EngineAppEntryFunction>(_library.resolve(engineAppEntrySymbol));
  if (!entry) {
    return fail(QString("cannot start: the application library %1 has no entry function %2")
                    .arg(_appLibraryPath, engineAppEntrySymbol));
  }
  entry(_bus->appMessenger(), _view);
  return true;
}
