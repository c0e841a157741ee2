/*
 * Turns application events into program behaviour: quitting with the last window, renewing the
 * SIGPIPE setting, and passing opened paths to the plug-in.
 */
#include "host/app_delegate.h"

#include <QDebug>

#include "host/broken_pipe.h"
#include "ostrel/ostrel_plugin.h"

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  return true;
}

void AppDelegate::applicationDidBecomeActive() {
  // main sets this too; repeating it on activation replaces any handler installed since.
  ignoreBrokenPipe();
}

void AppDelegate::applicationOpenFiles(const QStringList& paths) {
  if (paths.isEmpty()) {
    return;
  }
  OstrelPlugin* plugin = OstrelPlugin::instance();
  if (!plugin) {
    // Cannot happen with the start order (the window registers the plug-in first).
    qWarning() << "a file was opened before the file-open plug-in was registered; it is dropped";
    return;
  }
  for (const QString& path : paths) {
    plugin->handleFileOpen(path);
  }
}
