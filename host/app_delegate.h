#pragma once

#include <QStringList>

#include "engine/engine_app_delegate.h"

// The program's delegate: quits after the last window, keeps SIGPIPE ignored, and hands every
// opened file (or folder) to the file-open plug-in, in order.
class AppDelegate : public EngineAppDelegate {
  Q_OBJECT

 public:
  using EngineAppDelegate::EngineAppDelegate;

  bool applicationShouldTerminateAfterLastWindowClosed() override;
  void applicationDidBecomeActive() override;
  // Every path, in the given order; the App reports the ones it cannot open.
  void applicationOpenFiles(const QStringList& paths) override;
};
