#include <cstdio>

#include <QApplication>

#include "engine/engine_application.h"
#include "engine/engine_view_controller.h"
#include "host/allocator_policy.h"
#include "host/app_delegate.h"
#include "host/broken_pipe.h"
#include "host/instance_channel.h"
#include "host/main_window.h"
#include "host/opened_files.h"

int main(int argc, char** argv) {
  boundAllocatorRetention();
  // Linux has no activation event before the first window, so ignore SIGPIPE from the start too.
  ignoreBrokenPipe();
  // The App installs its error catcher around event delivery through this object.
  EngineApplication application(argc, argv);
  QApplication::setApplicationName("Tervik");

  const QStringList paths = openedFilesFromArguments(QApplication::arguments());
  if (InstanceChannel::forwardToRunningInstance(paths)) {
    return 0;
  }

  AppDelegate delegate;
  delegate.install();
  MainWindow window;
  window.setUp();

  InstanceChannel instanceChannel;
  QObject::connect(&instanceChannel, &InstanceChannel::pathReceived, &delegate,
                   [&delegate](const QString& path) { delegate.applicationOpenFiles({path}); });
  instanceChannel.listen();

  QString error;
  if (!window.engineViewController()->run(&error)) {
    std::fprintf(stderr, "Tervik: %s\n", qPrintable(error));
    return 1;
  }
  delegate.applicationOpenFiles(paths);
  return QApplication::exec();
}
