#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "screens/setup/automatic_setup_controller.h"
#include "support/app_folder.h"
#include "support/await_task.h"
#include "utils/error_catcher/error_handler.h"
#include "support/wait.h"

class SetupShell;

namespace setup_test {

using test_support::spin;
using test_support::waitUntil;

using test_support::awaitTask;


// Keeps every report the UI thread's catcher hands it.
class RecordingHandler : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
};

// A small system for the setup shell to run in: stand-ins for sudo, apt-get and id in one
// folder, a folder where the stand-in apt-get "installs" ffmpeg and convert, and links to the
// few real programs the scripts use. The shell gets only these folders on its PATH, so the
// machine's own ffmpeg and ImageMagick stay out of sight.
class FakeSystem {
 public:
  // `toolsFolder` is made under `root`.
  FakeSystem(const QString& root, const QString& toolsFolder = QStringLiteral("tools"));

  QString fakeBin() const { return _fakeBin; }
  QString toolsDir() const { return _toolsDir; }
  QString path() const;

  // sudo asks for this password (default "right horse").
  void setPassword(const QString& password);
  // sudo never asks.
  void setNoPassword();
  // sudo reads the password with the echo on (a prompt that is not sudo's).
  void setPromptWithEcho();
  // sudo waits this long after a wrong password (as PAM does).
  void setWrongPasswordDelay(double seconds);
  // apt-get fails for `package`.
  void failPackage(const QString& package);
  // apt-get takes this long before it installs.
  void setInstallDelay(double seconds);
  // A working ffmpeg or convert already in the tools folder.
  void installTool(const QString& name);

  // Every apt-get argument line, in order.
  QStringList aptRuns() const;
  // Every answer sudo received.
  QStringList receivedPasswords() const;
  QString aptLogPath() const;

 private:
  void write(const QString& name, const QByteArray& content) const;

  QString _fakeBin;
  QString _toolsDir;
  QString _sysBin;
};

// A private settings store and application folder, a private HOME and the fake system on PATH
// for every test; a setup shell of the test's own with a short start pause.
class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Waits short enough for tests, long enough for a loaded machine.
  static AutomaticSetupController::Waits fastWaits();
  // A script in the scratch folder used as the installed installer.
  QString writeInstaller(const QString& body);
  // Points HOME at a new folder named `name` under the scratch folder.
  QString useHome(const QString& name);
  void usePath(const QString& path);

  QVariant setting(const QString& key) const;

  test_support::AppFolder appFolder;
  std::shared_ptr<RecordingHandler> reports = std::make_shared<RecordingHandler>();
  std::unique_ptr<FakeSystem> fake;
  std::unique_ptr<SetupShell> shell;

 private:
  QByteArray _path;
  QByteArray _home;
};

}  // namespace setup_test
