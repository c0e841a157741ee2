#pragma once

#include <QStringList>

#include "engine/engine_app_delegate.h"

// The program's delegate: quits after the last window, keeps SIGPIPE ignored, and hands the first
// opened file to the file-open plug-in.
class AppDelegate : public EngineAppDelegate {
  Q_OBJECT

 public:
  using EngineAppDelegate::EngineAppDelegate;

  bool applicationShouldTerminateAfterLastWindowClosed() override;
  void applicationDidBecomeActive() override;
  // Only the first path is used; the others are dropped.
  void applicationOpenFiles(const QStringList& paths) override;
};
