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
  // Before anything else: of two launches on one data folder, exactly one goes on.
  InstanceChannel instanceChannel;
  QStringList handedOver;
  bool ready = false;
  AppDelegate delegate;
  QObject::connect(&instanceChannel, &InstanceChannel::pathReceived, &delegate, [&](const QString& path) {
    // Files handed over while the window is still being set up follow the launch's own.
    if (ready) {
      delegate.applicationOpenFiles({path});
    } else {
      handedOver << path;
    }
  });
  switch (instanceChannel.claimOrHandOver(paths)) {
    case InstanceChannel::Start::running:
      break;
    case InstanceChannel::Start::handedOver:
      return 0;
    case InstanceChannel::Start::noAnswer:
      std::fprintf(stderr, "Tervik: another copy runs with this data folder and does not answer.%s\n",
                   paths.isEmpty()
                       ? ""
                       : qPrintable(" " + paths.join(", ") + (paths.size() == 1 ? " was" : " were") + " not opened."));
      return 1;
  }

  delegate.install();
  MainWindow window;
  window.setUp();

  QString error;
  if (!window.engineViewController()->run(&error)) {
    std::fprintf(stderr, "Tervik: %s\n", qPrintable(error));
    return 1;
  }
  delegate.applicationOpenFiles(paths + handedOver);
  ready = true;
  return QApplication::exec();
}
