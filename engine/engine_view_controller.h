#pragma once

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "engine/engine_app_entry.h"
#include "engine/engine_channel_bus.h"
#include "engine/engine_plugin_registry.h"

// Hosts the App: owns the channel bus and the root view the App fills, serves as the plug-in
// registry of the host's plug-ins, and loads the App library from beside the executable.
class EngineViewController : public QObject, public EnginePluginRegistry {
  Q_OBJECT

 public:
  explicit EngineViewController(QObject* parent = nullptr);
  ~EngineViewController() override;

  // The root view. The window it is put in owns it; the controller keeps a guarded pointer.
  QWidget* view() const { return _view; }
  EngineBinaryMessenger* binaryMessenger() { return _bus->nativeMessenger(); }
  EngineBinaryMessenger* appMessenger() { return _bus->appMessenger(); }

  // libApp.so in the executable's folder, unless set otherwise.
  QString appLibraryPath() const { return _appLibraryPath; }
  void setAppLibraryPath(const QString& path) { _appLibraryPath = path; }
  static QString defaultAppLibraryPath();

  // Loads the App library, resolves its entry function and runs it. On failure returns false and
  // sets `error` to one line that names the path tried.
  bool run(QString* error);

 protected:
  EngineBinaryMessenger* pluginMessenger() override { return _bus->nativeMessenger(); }
  QWidget* pluginView() override { return _view; }

 private:
  EngineChannelBus* _bus;
  QPointer<QWidget> _view;
  QString _appLibraryPath;
  QLibrary _library;
};
