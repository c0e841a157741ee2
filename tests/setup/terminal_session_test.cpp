// The pseudo-terminal session on real programs: output, exit codes, echo and foreground state,
// window size, and the end ladder (hang-up, then kill).

#include <signal.h>
#include <sys/wait.h>

#include <optional>
#include <stdexcept>

#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "setup/setup_test_support.h"
#include "utils/task_helper/terminal_session.h"

namespace {

using setup_test::waitUntil;

// Runs a program in a session and gathers what it reports. The slots hold this object's address,
// so it has to stay where it was built. exitCode is empty until the program ends, and exits counts
// the signals so that a second report would show.
struct Program {
  TerminalSession session;
  QByteArray output;
  std::optional<int> exitCode;
  int exits = 0;

  // The slots are connected before start, so output or an exit that comes early is not missed. If
  // start throws, so does this constructor, which is why the tests of failing starts use a session
  // directly.
  explicit Program(const QStringList& arguments, QString program = QStringLiteral("bash")) {
    QObject::connect(&session, &TerminalSession::output, [this](const QByteArray& chunk) { output += chunk; });
    QObject::connect(&session, &TerminalSession::exited, [this](int code) {
      exitCode = code;
      ++exits;
    });
    TerminalSession::Options options;
    options.program = program;
    options.arguments = arguments;
    options.environment = {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("TERM=xterm-256color"),
                           QStringLiteral("HOME=") + QDir::homePath()};
    options.rows = 25;
    options.columns = 80;
    session.start(options);
  }
};

TEST(TerminalSessionTest, ForwardsOutputAndReportsTheExitCodeOnce) {
  Program run({"-c", "printf 'hello\\n'; exit 3"});
  ASSERT_TRUE(waitUntil([&] { return run.exitCode.has_value(); }));
  EXPECT_EQ(*run.exitCode, 3);
  EXPECT_EQ(run.exits, 1);
  // The terminal turns each line end into CR LF.
  EXPECT_TRUE(run.output.contains("hello\r\n"));
  EXPECT_FALSE(run.session.isRunning());
  // Once the program has ended, a write is refused and says so by returning false.
  EXPECT_FALSE(run.session.write("late"));
}

TEST(TerminalSessionTest, AProgramThatCannotStartThrows) {
  // One bare name that has to be searched for and one full path: both failures must reach the
  // caller of start as an exception.
  for (const QString& program : {QStringLiteral("no-such-program-here"), QStringLiteral("/nowhere/bash")}) {
    TerminalSession session;
    TerminalSession::Options options;
    options.program = program;
    options.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
    EXPECT_THROW(session.start(options), std::runtime_error) << program.toStdString();
    EXPECT_FALSE(session.isRunning());
  }
}

TEST(TerminalSessionTest, AMissingWorkingFolderFailsTheStart) {
  TerminalSession session;
  TerminalSession::Options options;
  options.program = QStringLiteral("bash");
  // The program itself can be found, so the missing folder is what makes start throw.
  options.workingDirectory = QStringLiteral("/no/such/folder");
  options.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
  EXPECT_THROW(session.start(options), std::runtime_error);
}

TEST(TerminalSessionTest, TheProgramGetsExactlyTheGivenEnvironmentAndDefaultSignals) {
  // The host ignores SIGPIPE; a shell started from it must not inherit that.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, so the session has to reset it for the child. The
  // old handling is kept to be put back below.
  sigaction(SIGPIPE, &ignore, &previous);
  qputenv("SECRET_OF_TEST", "leaked");
  // The shell prints "unset" only if the variable is missing from its environment, not if it is
  // empty.
  Program run({"-c", "echo \"[$TERM][${SECRET_OF_TEST-unset}]\"; grep SigIgn /proc/$$/status"});
  // The test process is put back in order before the ASSERT, which would leave the function early.
  qunsetenv("SECRET_OF_TEST");
  sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(waitUntil([&] { return run.exitCode.has_value(); }));
  EXPECT_TRUE(run.output.contains("[xterm-256color][unset]")) << run.output.toStdString();
  // Skips the 7 characters of the label and reads the 16 hex digits after it. Signal n is bit n -
  // 1: SIGPIPE is 13 on Linux, so bit 12 (0x1000) must be clear.
  const QByteArray ignored = run.output.mid(run.output.indexOf("SigIgn:") + 7).trimmed().left(16);
  const qulonglong mask = ignored.toULongLong(nullptr, 16);
  EXPECT_EQ(mask & (1ULL << (SIGPIPE - 1)), 0u) << ignored.toStdString();
}

TEST(TerminalSessionTest, EchoAndForegroundFollowWhatRunsOnTheTerminal) {
  Program run({"--norc", "--noprofile", "-i"});
  ASSERT_TRUE(waitUntil([&] { return run.session.ownsForeground(); }));
  run.session.write("stty -echo; cat\n");
  // cat in the foreground, echo off: a secret would be read now.
  ASSERT_TRUE(waitUntil([&] { return !run.session.ownsForeground() && !run.session.echoes(); }));
  // Ctrl-D on an empty line is end of file, so cat ends and the shell takes the foreground back.
  run.session.write("\x04");
  // The sum keeps the typed command from matching: its echo holds "ready-$((40 + 2))", and only
  // the shell's output holds "ready-42".
  run.session.write("stty echo; echo ready-$((40 + 2))\n");
  ASSERT_TRUE(waitUntil([&] { return run.output.contains("ready-42"); }));
  ASSERT_TRUE(waitUntil([&] { return run.session.ownsForeground(); }));
  run.session.write("cat\n");
  ASSERT_TRUE(waitUntil([&] { return !run.session.ownsForeground(); }));
  EXPECT_TRUE(run.session.echoes());
  // Until cat has really started, the shell's copy would catch the Ctrl-C: a line comes back
  // twice (the terminal's echo, then cat's copy) once cat reads.
  run.session.write("cat-reads\n");
  ASSERT_TRUE(waitUntil([&] { return run.output.count("cat-reads") >= 2; }));
  run.session.write("\x03");
  ASSERT_TRUE(waitUntil([&] { return run.session.ownsForeground(); }));
  run.session.kill(200);
  ASSERT_TRUE(waitUntil([&] { return run.exitCode.has_value(); }));
  // With the program gone, both questions answer false instead of keeping the last state.
  EXPECT_FALSE(run.session.echoes());
  EXPECT_FALSE(run.session.ownsForeground());
}

TEST(TerminalSessionTest, ResizeReachesTheProgram) {
  Program run({"--norc", "--noprofile", "-i"});
  ASSERT_TRUE(waitUntil([&] { return run.session.ownsForeground(); }));
  // The size is set before the command is sent, so stty reads the new one. The echoed command
  // holds "size=$(", which cannot pass for the result.
  run.session.resize(13, 47);
  run.session.write("echo size=$(stty size)\n");
  ASSERT_TRUE(waitUntil([&] { return run.output.contains("size=13 47"); }));
  EXPECT_EQ(run.session.rows(), 13);
  EXPECT_EQ(run.session.columns(), 47);
  run.session.kill(0);
  ASSERT_TRUE(waitUntil([&] { return run.exitCode.has_value(); }));
}

TEST(TerminalSessionTest, KillHangsUpFirstAndKillsWhatIgnoresTheHangUp) {
  struct Case {
    const char* script;
    int exitCode;
  };
  // Each script says "armed" once its trap (if any) is set.
  for (const Case& c :
       {Case{"echo armed; sleep 60", 128 + SIGHUP}, Case{"trap '' HUP; echo armed; sleep 60 & wait", 128 + SIGKILL}}) {
    Program run({"-c", c.script});
    // A hang-up before the trap is set would end the second script with 129 instead of 137.
    ASSERT_TRUE(waitUntil([&] { return run.output.contains("armed"); })) << c.script;
    run.session.kill(300);
    ASSERT_TRUE(waitUntil([&] { return run.exitCode.has_value(); })) << c.script;
    EXPECT_EQ(*run.exitCode, c.exitCode) << c.script;
    EXPECT_EQ(run.exits, 1);
  }
}

TEST(TerminalSessionTest, WrittenInputArrivesWhole) {
  // Raw mode hands bytes on without waiting for a line end, which this block does not have. The
  // same stty call turns echo off, so echo going off shows that the mode is set. head ends only
  // after 20000 bytes, so a lost byte would keep the program from exiting.
  Program run({"-c", "stty -echo raw; head -c 20000 | wc -c"});
  ASSERT_TRUE(waitUntil([&] { return !run.session.echoes(); }));
  // More than the terminal's input buffer takes at once.
  QByteArray block(20000, 'x');
  // True means the whole block was accepted, though part of it has to wait until the program
  // reads.
  EXPECT_TRUE(run.session.write(block));
  ASSERT_TRUE(waitUntil([&] { return run.exitCode.has_value(); }));
  EXPECT_TRUE(run.output.contains("20000")) << run.output.toStdString();
}

// The argument is a raw wait status: the exit code sits in the second byte, so 7 << 8 gives 7, and
// a fatal signal in the low bits, so SIGTERM (15) gives 143.
TEST(TerminalSessionTest, ExitCodesAsAShellReportsThem) {
  EXPECT_EQ(TerminalSession::exitCodeOf(0), 0);
  EXPECT_EQ(TerminalSession::exitCodeOf(7 << 8), 7);
  EXPECT_EQ(TerminalSession::exitCodeOf(SIGTERM), 128 + SIGTERM);
}

}  // namespace
