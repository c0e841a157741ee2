#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app_components.h"
#include "support/stand_in.h"

// Every test process gets its own HOME and data folders, so no test reads or writes the
// developer's real settings, history or thumbnails.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // A stand-in for the program shares the folders of the test that started it, as a second copy
  // of the program would.
  QTemporaryDir home;
  if (!test_support::isStandIn()) {
    const QByteArray h = home.path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_RUNTIME_DIR", h + "/run");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // ctest runs many test processes at once; ImageMagick's OpenMP threads then spin against each
  // other and a tiny picture can take a minute. One thread per run keeps each run short.
  if (qEnvironmentVariableIsEmpty("MAGICK_THREAD_LIMIT")) qputenv("MAGICK_THREAD_LIMIT", "1");

  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  installAppComponents();
  return RUN_ALL_TESTS();
}
