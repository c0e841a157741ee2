// The automatic setup on a real pseudo-terminal and a real bash, with stand-ins for sudo,
// apt-get and id: both orders (password or not), wrong passwords, cancel, success and error
// endings, unusual paths, and what never happens to the password.

#include <algorithm>
#include <csignal>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include "setup/setup_test_support.h"
#include "support/http_server.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/setup_shell.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/terminal/terminal_model.h"

namespace {

using setup_test::awaitTask;
using setup_test::waitUntil;

// Holds a blank, so a password cut at the first space would not match what the fake sudo received.
const QString kPassword = QStringLiteral("right horse");

// A controller with counters, answering each password dialog with the next queued answer.
struct Driver {
  explicit Driver(SetupShell& shell, AutomaticSetupController::Waits waits) : controller(shell, waits) {
    // The lambdas keep the address of this Driver, so it must not move; driver() therefore hands
    // it out by unique_ptr.
    QObject::connect(&controller, &AutomaticSetupController::passwordDialogRequested, [this] {
      ++dialogs;
      // With no answer queued the dialog stays open, and the test calls submitPassword itself or
      // cancels.
      if (answers.isEmpty()) return;
      QString answer = answers.takeFirst();
      // The answer comes 50 ms later from the event loop, not from inside the signal, so the
      // controller has finished opening the dialog by then. With the controller as context the
      // timer is dropped if the controller goes first. The lambda is mutable because
      // submitPassword empties the string it is given.
      QTimer::singleShot(50, &controller, [this, answer]() mutable { written << controller.submitPassword(answer); });
    });
    QObject::connect(&controller, &AutomaticSetupController::passwordDialogClosed, [this] { ++closes; });
    QObject::connect(&controller, &AutomaticSetupController::setupDone, [this] { ++done; });
  }

  // Not awaited: the run goes on in the event loop while the test waits in waitUntil.
  void start() { runUnawaited(controller.start()); }
  // True for a good and for a bad ending alike, so callers check hasError() as well; false means
  // the time ran out. done is not reset between runs, so after one success this returns at once.
  bool finished(int timeoutMs = 30000) {
    return waitUntil([&] { return done > 0 || controller.hasError(); }, timeoutMs);
  }
  QString terminalText() const { return controller.terminal()->plainText(); }

  AutomaticSetupController controller;
  QStringList answers;
  // What submitPassword returned for each queued answer, in order. Answers that a test submits
  // itself are not recorded here.
  QList<bool> written;
  int dialogs = 0;
  int closes = 0;
  int done = 0;
};

class RealRunTest : public setup_test::SetupTest {
 protected:
  std::unique_ptr<Driver> driver() { return std::make_unique<Driver>(*shell, fastWaits()); }

  // Checks the saved settings and also the paths TaskHelper holds in memory, since one could be
  // updated without the other. A path that is not set reads as an empty string and so fails the
  // comparison instead of throwing.
  void expectStored(const QString& ffmpeg, const QString& magick) {
    EXPECT_EQ(setting("useLocalFfmpeg").toString(), ffmpeg);
    EXPECT_EQ(setting("useLocalMagick").toString(), magick);
    EXPECT_EQ(TaskHelper::instance().ffmpegPath.value_or(QString()), ffmpeg);
    EXPECT_EQ(TaskHelper::instance().magickPath.value_or(QString()), magick);
  }

  // Asks for null, not for an empty text: a run that ends badly must not write the keys at all.
  void expectNothingStored() {
    EXPECT_TRUE(setting("useLocalFfmpeg").isNull());
    EXPECT_TRUE(setting("useLocalMagick").isNull());
  }

  // No file of the application holds `secret`.
  void expectNoFileHolds(const QString& secret) {
    QDirIterator files(appFolder.appSupport(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes on.
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
    }
  }
};

TEST_F(RealRunTest, WithoutAPasswordTheRealInstallerRunsAndThePathsAreStored) {
  fake->setNoPassword();
  auto run = driver();
  run->start();
  ASSERT_TRUE(run->finished()) << run->terminalText().toStdString();
  ASSERT_FALSE(run->controller.hasError()) << run->terminalText().toStdString();
  EXPECT_EQ(run->done, 1);
  EXPECT_EQ(run->dialogs, 0);
  EXPECT_FALSE(run->controller.needsPassword());
  EXPECT_EQ(fake->aptRuns(), QStringList({"install -y ffmpeg", "install -y imagemagick"}));
  // ImageMagick is stored by the path of its convert program, not under the name of its package.
  expectStored(QDir(fake->toolsDir()).filePath("ffmpeg"), QDir(fake->toolsDir()).filePath("convert"));
  // A full install ends in the checking phase, because done belongs to the "already installed"
  // line. isFinished() is what tells that the run is over.
  EXPECT_EQ(run->controller.phase(), InstallPhase::checking);
  EXPECT_TRUE(run->controller.isFinished());
  EXPECT_TRUE(run->terminalText().contains("All checks and installations are completed successfully."));
}

TEST_F(RealRunTest, ThePasswordIsAskedOnceAndNeverShown) {
  auto run = driver();
  run->answers = {kPassword};
  run->start();
  ASSERT_TRUE(run->finished()) << run->terminalText().toStdString() << "|" << fake->receivedPasswords().join("|").toStdString() << "|" << run->written.size();
  ASSERT_FALSE(run->controller.hasError()) << run->terminalText().toStdString();
  EXPECT_TRUE(run->controller.needsPassword());
  EXPECT_EQ(run->dialogs, 1);
  EXPECT_EQ(run->written, QList<bool>({true}));
  // sudo got it exactly once: the installer's own sudo found it still valid.
  EXPECT_EQ(fake->receivedPasswords(), QStringList({kPassword}));
  EXPECT_FALSE(run->controller.isPasswordDialogOpen());
  // Only a lower bound: what matters, that no dialog is left open, is checked just above.
  EXPECT_GE(run->closes, 1);
  expectStored(QDir(fake->toolsDir()).filePath("ffmpeg"), QDir(fake->toolsDir()).filePath("convert"));
  // The prompt must be there, so that the checks after it look at output which really went through
  // the password step.
  EXPECT_TRUE(run->terminalText().contains("Password:"));
  EXPECT_FALSE(run->terminalText().contains(kPassword));
  EXPECT_FALSE(run->controller.outputText().contains(kPassword));
  expectNoFileHolds(kPassword);
  for (const Report& report : reports->reports) EXPECT_FALSE(report.error.contains(kPassword));
}

TEST_F(RealRunTest, AWrongPasswordBringsANewDialogAndTheInstallWaitsForSudo) {
  // sudo takes a while over a wrong password: the install line must not go in meanwhile.
  fake->setWrongPasswordDelay(1.5);
  auto run = driver();
  run->answers = {"wrong one", kPassword};
  run->start();
  ASSERT_TRUE(run->finished()) << run->terminalText().toStdString();
  ASSERT_FALSE(run->controller.hasError()) << run->terminalText().toStdString();
  EXPECT_EQ(run->dialogs, 2);
  // True means the answer was written to the shell, not that sudo accepted it, so the wrong one
  // counts as true as well.
  EXPECT_EQ(run->written, QList<bool>({true, true}));
  // An install line typed too early would wait in the terminal's input and be read by sudo's next
  // prompt as a password. It would then show up in this list.
  EXPECT_EQ(fake->receivedPasswords(), QStringList({"wrong one", kPassword}));
  EXPECT_TRUE(run->terminalText().contains("Sorry, try again."));
  EXPECT_FALSE(run->terminalText().contains("wrong one"));
  EXPECT_FALSE(run->terminalText().contains(kPassword));
  EXPECT_EQ(fake->aptRuns(), QStringList({"install -y ffmpeg", "install -y imagemagick"}));
}

TEST_F(RealRunTest, OneAnswerPerPromptAndNoneWhileTheEchoIsOn) {
  // Something that prints the prompt but reads with the echo on is not asking for a secret.
  fake->setPromptWithEcho();
  auto run = driver();
  run->start();
  ASSERT_TRUE(waitUntil([&] { return run->dialogs == 1; }));
  QString first = kPassword;
  // Refused because the terminal would show the password on the screen. The string is emptied all
  // the same, so the caller is not left with a copy.
  EXPECT_FALSE(run->controller.submitPassword(first));
  EXPECT_TRUE(first.isEmpty());
  QString second = kPassword;
  EXPECT_FALSE(run->controller.submitPassword(second));
  // A line typed now reaches the prompt after anything written before it: once the prompt has
  // read it (and the terminal echoed it), a password written earlier would have come first.
  shell->writeLine(QStringLiteral("typed after"));
  ASSERT_TRUE(
      waitUntil([&] { return !fake->receivedPasswords().isEmpty() && run->terminalText().contains("typed after"); }));
  EXPECT_EQ(fake->receivedPasswords(), QStringList({"typed after"}));
  EXPECT_FALSE(run->terminalText().contains(kPassword));
  // The run is still under way, so it is ended here and not left to the tear-down.
  run->controller.cancel();
}

TEST_F(RealRunTest, ASecondDoneForTheSamePromptWritesNothing) {
  // Keeps sudo busy with the first answer for a second, which is when the second one is offered.
  fake->setWrongPasswordDelay(1.0);
  auto run = driver();
  run->start();
  // The dialog can be open before a password is accepted, so both are awaited. An answer given too
  // early would be refused and the first check below would fail.
  ASSERT_TRUE(waitUntil([&] { return run->dialogs == 1 && run->controller.acceptsPassword(); }));
  QString wrong = QStringLiteral("first try");
  EXPECT_TRUE(run->controller.submitPassword(wrong));
  QString again = kPassword;
  EXPECT_FALSE(run->controller.submitPassword(again));
  ASSERT_TRUE(waitUntil([&] { return run->dialogs == 2; }));
  // The second dialog shows that sudo has refused the first answer. Had the other password been
  // written too, it would have been waiting for this new prompt and the list could hold two
  // entries.
  EXPECT_EQ(fake->receivedPasswords(), QStringList({"first try"}));
  run->controller.cancel();
}

TEST_F(RealRunTest, ToolsAlreadyThereNeedNoPasswordAndNoInstall) {
  fake->installTool("ffmpeg");
  fake->installTool("convert");
  auto run = driver();
  run->start();
  ASSERT_TRUE(run->finished()) << run->terminalText().toStdString();
  ASSERT_FALSE(run->controller.hasError());
  // setNoPassword() is not called in this test, so no dialog means that sudo was not needed, not
  // that it let the run through.
  EXPECT_EQ(run->dialogs, 0);
  EXPECT_TRUE(fake->aptRuns().isEmpty());
  // With both tools found the run jumps straight to done, while a fresh install ends in checking.
  EXPECT_EQ(run->controller.phase(), InstallPhase::done);
  expectStored(QDir(fake->toolsDir()).filePath("ffmpeg"), QDir(fake->toolsDir()).filePath("convert"));
}

TEST_F(RealRunTest, AFailedInstallShowsTheErrorAndStoresNothing) {
  fake->setNoPassword();
  // Only the second package fails, so ffmpeg does get installed. Still nothing may be stored: the
  // two paths go in together or not at all.
  fake->failPackage("imagemagick");
  auto run = driver();
  run->start();
  ASSERT_TRUE(run->finished());
  EXPECT_TRUE(run->controller.hasError());
  EXPECT_EQ(run->done, 0);
  EXPECT_TRUE(run->controller.outputText().contains("Error: An error occurred during one or more installations."));
  EXPECT_TRUE(run->controller.outputText().contains("E: Unable to locate package imagemagick"));
  // The installer refreshed the lists once before giving up.
  EXPECT_EQ(fake->aptRuns(),
            QStringList({"install -y ffmpeg", "install -y imagemagick", "update", "install -y imagemagick"}));
  // Only the success line starts the store; what the ending queued has run after this.
  test_support::settle();
  expectNothingStored();
}

TEST_F(RealRunTest, CancelSendsCtrlCEndsTheShellAndAFreshStartWorks) {
  fake->setNoPassword();
  // Holds apt-get for 30 seconds, so the cancel below arrives in the middle of an install.
  fake->setInstallDelay(30);
  auto run = driver();
  run->start();
  ASSERT_TRUE(waitUntil([&] { return fake->aptRuns().contains("install -y ffmpeg"); }));
  TerminalSession* first = shell->pty();
  ASSERT_NE(first, nullptr);
  // Copied before the cancel, because shell->pty() is null afterwards while the process itself
  // still has to be watched.
  const pid_t firstPid = first->pid();
  run->controller.cancel();
  // The controller and the shell object are reset within the call itself. The process takes longer
  // to end, so it is waited for further down.
  EXPECT_FALSE(run->controller.isStarted());
  EXPECT_FALSE(run->controller.hasError());
  EXPECT_FALSE(run->controller.showLogs());
  EXPECT_FALSE(shell->isPtyStarted());
  EXPECT_EQ(shell->pty(), nullptr);
  // apt-get saw the Ctrl-C (as SIGINT from the terminal), then the shell ended: each waited for
  // as the event itself, however long a loaded machine takes.
  ASSERT_TRUE(waitUntil([&] { return fake->aptRuns().contains("interrupted"); }))
      << fake->aptRuns().join('|').toStdString();
  ASSERT_TRUE(waitUntil([&] { return run->terminalText().contains("the process exited with exit code"); }));
  // Signal 0 sends nothing and only asks whether the pid exists. -1 means the shell has ended and
  // was reaped too, since a zombie would still be found.
  EXPECT_EQ(::kill(firstPid, 0), -1);
  // The installer ended with it: nothing was tried after the Ctrl-C.
  EXPECT_EQ(fake->aptRuns(), QStringList({"install -y ffmpeg", "interrupted"}));
  EXPECT_FALSE(run->controller.hasError());
  expectNothingStored();

  // The delay lives in a file of the fake system. Left in place, it would hold the second run's
  // installs for 30 seconds each, and finished() gives up after 30 in all.
  QFile::remove(QDir(fake->fakeBin()).filePath("apt-get.delay"));
  run->start();
  ASSERT_TRUE(waitUntil([&] { return shell->pty() != nullptr; }));
  EXPECT_NE(shell->pty()->pid(), firstPid);
  ASSERT_TRUE(run->finished());
  EXPECT_FALSE(run->controller.hasError()) << run->terminalText().toStdString();
  // One, although start() was called twice: the cancelled run must not report itself as done.
  EXPECT_EQ(run->done, 1);
}

TEST_F(RealRunTest, GoBackEndsTheShellAndALatePromptCannotStartTheInstall) {
  fake->failPackage("ffmpeg");
  fake->setNoPassword();
  auto run = driver();
  run->start();
  ASSERT_TRUE(waitUntil([&] { return run->controller.hasError(); }));
  // Counted before going back, so an install started by a late prompt would show as a difference
  // at the end.
  const int aptRuns = fake->aptRuns().size();
  ASSERT_NE(shell->pty(), nullptr);
  const pid_t shellPid = shell->pty()->pid();
  run->controller.goBack();
  EXPECT_FALSE(run->controller.isStarted());
  EXPECT_EQ(shell->pty(), nullptr);
  // Output or checks of the ended run change nothing: once its shell is gone (reaped, so its
  // end was handled) and the loop has run what that queued, nothing more of it can come.
  ASSERT_TRUE(waitUntil([&] { return ::kill(shellPid, 0) != 0; }));
  test_support::settle();
  EXPECT_FALSE(run->controller.isStarted());
  EXPECT_FALSE(run->controller.isReady());
  EXPECT_EQ(fake->aptRuns().size(), aptRuns);
}

// One installer script that ends badly, and the name gtest gives the case. Such names may hold
// only letters, digits and underscores and must differ from each other.
struct EndingCase {
  const char* name;
  const char* installer;
};

class InstallerEndingTest : public RealRunTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(InstallerEndingTest, EndsInTheErrorViewAndStoresNothing) {
  fake->setNoPassword();
  // Replaces the real installer with the script of the case; the shell and the terminal stay real.
  writeInstaller(QString::fromUtf8(GetParam().installer));
  auto run = driver();
  run->start();
  ASSERT_TRUE(run->finished()) << GetParam().name;
  EXPECT_TRUE(run->controller.hasError()) << GetParam().name << run->terminalText().toStdString();
  EXPECT_EQ(run->done, 0);
  // The error view comes after the path checks; what the ending queued has run after this.
  test_support::settle();
  expectNothingStored();
}

// The first four cases print the success line and still fail over a path: one is not printed, one
// is relative, one names no existing file and one names a program that is not ffmpeg. So the
// success line alone is not enough to store anything. ShellDies prints no closing line: $PPID in
// the script is the shell that started it, so the script kills the bash it was typed into.
INSTANTIATE_TEST_SUITE_P(
    Endings, InstallerEndingTest,
    ::testing::Values(
        EndingCase{"NoMagickPathLine",
                   "echo 'FFmpeg path: /usr/bin/ffmpeg'\n"
                   "echo 'All checks and installations are completed successfully.'\n"},
        EndingCase{"RelativePath",
                   "echo 'FFmpeg path: bin/ffmpeg'; echo 'ImageMagick path: /usr/bin/convert'\n"
                   "echo 'All checks and installations are completed successfully.'\n"},
        EndingCase{"MissingProgram",
                   "echo 'FFmpeg path: /nowhere/ffmpeg'; echo 'ImageMagick path: /usr/bin/convert'\n"
                   "echo 'All checks and installations are completed successfully.'\n"},
        EndingCase{"WrongName",
                   "echo 'FFmpeg path: /usr/bin/true'; echo 'ImageMagick path: /usr/bin/convert'\n"
                   "echo 'All checks and installations are completed successfully.'\n"},
        EndingCase{"ErrorLine", "echo 'Error: An error occurred during one or more installations.'\n"},
        EndingCase{"ShellDies", "echo 'Package manager is ready.'; kill -KILL $PPID\n"}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST_F(RealRunTest, SuccessAndErrorLinesTogetherTakeTheSuccessRoad) {
  // No shell is started here; the output goes straight to the controller. The paths name programs
  // of the machine itself, so this test needs ffmpeg and convert in /usr/bin.
  auto run = driver();
  // One chunk holding both closing lines (a terminal may split one write, so it is handed in).
  run->controller.onOutput(QByteArray("Error: An error occurred during one or more installations.\r\n"
                                      "FFmpeg path: /usr/bin/ffmpeg\r\nImageMagick path: /usr/bin/convert\r\n"
                                      "All checks and installations are completed successfully.\r\n"));
  // Already true when onOutput returns, while the paths are stored later, which is why the next
  // line waits.
  EXPECT_TRUE(run->controller.isFinished());
  ASSERT_TRUE(run->finished());
  EXPECT_FALSE(run->controller.hasError()) << run->terminalText().toStdString();
  EXPECT_EQ(run->done, 1);
  expectStored("/usr/bin/ffmpeg", "/usr/bin/convert");
}

TEST_F(RealRunTest, PathsWithSpacesAndLettersBeyondAsciiAndSuchAHome) {
  fake = std::make_unique<setup_test::FakeSystem>(appFolder.scratch() + "/wörld", QStringLiteral("Tööls and more"));
  usePath(fake->path());
  fake->setNoPassword();
  const QString home = useHome(QStringLiteral("Hömé folder"));
  QFile rc(QDir(home).filePath(".bashrc"));
  ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
  // bash expands $HOME while it reads this file, so the printed line proves two things at once:
  // the start file was read, and the home folder's name arrived unchanged.
  rc.write("echo \"start file read in $HOME\"\n");
  rc.close();
  auto run = driver();
  run->start();
  ASSERT_TRUE(run->finished()) << run->terminalText().toStdString();
  ASSERT_FALSE(run->controller.hasError()) << run->terminalText().toStdString();
  expectStored(QDir(fake->toolsDir()).filePath("ffmpeg"), QDir(fake->toolsDir()).filePath("convert"));
  EXPECT_TRUE(run->terminalText().contains("start file read in " + home));
  EXPECT_TRUE(run->controller.outputText().contains("FFmpeg path: " + fake->toolsDir()));
  EXPECT_FALSE(run->controller.outputText().contains("export HOME"));
}

TEST_F(RealRunTest, AShellThatCannotStartShowsTheErrorView) {
  // Points PATH at a folder without programs, so the start of the shell itself fails and no
  // installer output ever comes.
  usePath(appFolder.scratch() + "/empty");
  auto run = driver();
  run->start();
  ASSERT_TRUE(waitUntil([&] { return run->controller.hasError(); }));
  // A failed start leaves the run marked as started, with the error set beside it. goBack() is
  // what clears the mark.
  EXPECT_TRUE(run->controller.isStarted());
  EXPECT_TRUE(run->terminalText().contains("The setup shell could not be started"));
  EXPECT_FALSE(shell->isPtyStarted());
}

TEST_F(RealRunTest, ASecondScreenGetsAFreshShell) {
  fake->setNoPassword();
  fake->setInstallDelay(30);
  pid_t firstPid = 0;
  {
    // This Driver is gone at the end of the block, but the SetupShell belongs to the fixture and
    // serves the second one too. So the first must let go of its terminal, or the second would not
    // get a shell of its own.
    auto run = driver();
    run->start();
    ASSERT_TRUE(waitUntil([&] { return shell->isPtyStarted(); }));
    firstPid = shell->pty()->pid();
    run->controller.dispose();
    EXPECT_FALSE(shell->isPtyStarted());
  }
  // Waits until the old shell has ended and been reaped, so the second run starts with nothing of
  // the first still alive.
  ASSERT_TRUE(waitUntil([&] { return ::kill(firstPid, 0) != 0; }));
  QFile::remove(QDir(fake->fakeBin()).filePath("apt-get.delay"));
  auto second = driver();
  second->start();
  ASSERT_TRUE(second->finished());
  EXPECT_FALSE(second->controller.hasError()) << second->terminalText().toStdString();
  EXPECT_EQ(second->done, 1);
}

TEST_F(RealRunTest, ClosingAScreenThatNeverStartedKillsNothing) {
  auto run = driver();
  // Without a start there is no terminal to end, so dispose() has to cope with a null pty.
  run->controller.dispose();
  EXPECT_EQ(shell->pty(), nullptr);
  test_support::settle();  // a report of a kill would have come by now
  EXPECT_TRUE(reports->reports.empty());
}

TEST_F(RealRunTest, AFetchedInstallerRunsOnlyWithTheRightDigest) {
  QFile script(SetupShell::installedInstallerPath());
  ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
  // The server hands out the bytes of the installed script and the digest is computed from them,
  // so the test goes on working when the script changes.
  const QByteArray body = script.readAll();
  const QString digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
  test_support::HttpServer server;
  ASSERT_TRUE(server.start());
  server.setBody("/install-tools.sh", body, "text/x-shellscript");
  const QString url = server.baseUrl() + "/install-tools.sh";
  fake->setNoPassword();

  struct Case {
    QString sha;
    bool runs;
    const char* shown;
  };
  // A digest that does not match and one that is absent both stop the run before the script is
  // executed. The last case is in upper case, while toHex() gives lower case, so the comparison
  // must not depend on it.
  const QList<Case> cases = {
      {QString(64, '0'), false, "does not match its SHA-256"},
      {QString(), false, "no SHA-256 fixed at build time"},
      {digest.toUpper(), true, "All checks and installations are completed successfully."},
  };
  for (const Case& c : cases) {
    SetupShell::setInstallerSourceForTesting(SetupShell::InstallerSource{url, c.sha});
    // Each case starts with a fresh cache, so nothing stored by one can affect the next.
    Cache::resetForTesting();
    awaitTask(Cache::init());
    auto run = driver();
    run->start();
    ASSERT_TRUE(run->finished()) << c.shown;
    EXPECT_EQ(!run->controller.hasError(), c.runs) << c.shown << run->terminalText().toStdString();
    EXPECT_TRUE(run->terminalText().contains(c.shown)) << run->terminalText().toStdString();
    // The cases share one fake system and its apt-get log is not cleared in between. This check
    // therefore needs the case that runs to stay last: a refused case after it would find the
    // earlier entries.
    EXPECT_EQ(!fake->aptRuns().isEmpty(), c.runs) << c.shown;
    // Ends the shell of this case, so the next one does not start with a terminal in use.
    run->controller.dispose();
  }
}

TEST(InstallerScriptTest, PrintsItsLinesInOrder) {
  test_support::AppFolder folder;
  setup_test::FakeSystem system(folder.scratch(), QStringLiteral("tools dir"));
  system.setNoPassword();
  // With ffmpeg in place and ImageMagick not, a single run covers both the "already installed"
  // lines and a real install.
  system.installTool("ffmpeg");
  QProcess installer;
  QProcessEnvironment environment;
  // PATH is the only variable set, so the script has to manage without HOME or a language setting,
  // and finds its tools in the fake system.
  environment.insert("PATH", system.path());
  installer.setProcessEnvironment(environment);
  // Both streams are read as one, so a line printed to standard error also takes its place in the
  // order checked below.
  installer.setProcessChannelMode(QProcess::MergedChannels);
  installer.start("/bin/bash", {SetupShell::installedInstallerPath()});
  ASSERT_TRUE(installer.waitForFinished(20000));
  EXPECT_EQ(installer.exitCode(), 0);
  QStringList lines = QString::fromUtf8(installer.readAll()).split('\n', Qt::SkipEmptyParts);
  // apt-get's own lines are not the installer's.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const QString& line) {
                               // Lines are dropped by how they begin. remove_if keeps the rest in
                               // their order, which the comparison depends on.
                               return line.startsWith("Reading") || line.startsWith("Building") ||
                                      line.startsWith("The following") || line.startsWith("  ") ||
                                      line.startsWith("0 upgraded") || line.startsWith("Need to get") ||
                                      line.startsWith("Get:") || line.startsWith("Setting up") ||
                                      line.startsWith("Processing");
                             }),
              lines.end());
  // The "completed" line is printed for a tool that was already there as well. phaseOf relies on
  // it to move on from ffmpeg to ImageMagick.
  EXPECT_EQ(lines, QStringList({"Checking for the required tools...", "Package manager is ready.",
                                "ffmpeg is already installed.", "ffmpeg installation completed.",
                                "Installing ImageMagick...", "ImageMagick installation completed.",
                                "Checking installed tools...", "FFmpeg path: " + system.toolsDir() + "/ffmpeg",
                                "ImageMagick path: " + system.toolsDir() + "/convert",
                                "All checks and installations are completed successfully."}));
  EXPECT_EQ(system.aptRuns(), QStringList({"install -y imagemagick"}));
}

}  // namespace
