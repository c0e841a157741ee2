/*
 * Writes shell scripts that tests run in place of real programs, reads back the files those
 * scripts leave, and checks or holds processes. Test and script talk through files beside the
 * script: an argument log, a gate the test creates, and a list of ended runs. KernelHold acts on
 * the processes themselves, through the control files of a freezer cgroup that it makes and
 * removes.
 */
#include "support/fake_tools.h"

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include "utils/task_helper/process_stamp.h"

namespace fake_tools {

namespace {

// Writes `script` to `path` as an executable of the owner.
void writeScript(const QString& path, const QString& script) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return;
  }
  file.write(script.toUtf8());
  // Closed before the script can be run: Linux refuses to execute a file that is still open for
  // writing.
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

bool processRuns(qint64 pid) {
  const std::optional<ProcessStamp::Stat> process = ProcessStamp::stat(pid);
  // In the kernel's state letters, Z is a zombie and X a dead process.
  return process && process->state != 'Z' && process->state != 'X';
}

bool processRunsOwnCode(qint64 pid) {
  const std::optional<ProcessStamp::Stat> process = ProcessStamp::stat(pid);
  return process && process->state != 'Z' && process->state != 'X' && process->state != 'D' && !process->exiting();
}

QList<QStringList> FakeTool::runs() const {
  QList<QStringList> all;
  QFile log(logPath);
  if (!log.open(QIODevice::ReadOnly)) return all;
  // Arguments gather here until "--" closes the run, so a run still writing its log is left out:
  // the lines a, b, --, c give the one run [a, b].
  QStringList current;
  for (const QString& line : QString::fromUtf8(log.readAll()).split('\n')) {
    if (line == QStringLiteral("--")) {
      all << current;
      current.clear();
    } else if (!line.isEmpty()) {
      current << line;
    }
  }
  return all;
}

FakeTool writeFakeTool(const QString& dir, const QString& name, int defaultExitCode, const QString& preamble) {
  FakeTool tool;
  tool.path = QDir(dir).absoluteFilePath(name);
  tool.logPath = tool.path + QStringLiteral(".args");
  // The sleep runs in the background because a shell handles a trapped signal only after a
  // foreground command ends, whereas `wait` returns at once. The stubborn child inherits the
  // ignored SIGTERM. Its pid file is written as .part and then renamed, so a test polling for it
  // cannot read half a line.
  const QString script = QStringLiteral(R"SH(#!/bin/sh
LOG='%1'
for a in "$@"; do printf '%s\n' "$a" >> "$LOG"; done
printf -- '--\n' >> "$LOG"
TERMWRITE=
SLEEPER=
on_term() {
  [ -n "$SLEEPER" ] && kill "$SLEEPER" 2>/dev/null
  [ -n "$TERMWRITE" ] && printf 'partial' > "$TERMWRITE"
  exit 255
}
trap on_term TERM
%3
while [ $# -gt 0 ]; do
  case "$1" in
    fake:out) printf '%b' "$2"; shift 2 ;;
    fake:err) printf '%b' "$2" >&2; shift 2 ;;
    fake:sleep) sleep "$2" >/dev/null 2>&1 & SLEEPER=$!; wait "$SLEEPER"; SLEEPER=; shift 2 ;;
    fake:write) printf 'written' > "$2"; shift 2 ;;
    fake:termwrite) TERMWRITE="$2"; shift 2 ;;
    fake:exit) exit "$2" ;;
    fake:stubborn)
      trap '' TERM
      (while :; do sleep 1; done) &
      printf '%s %s\n' $$ $! > "$2.part" && mv "$2.part" "$2"
      while :; do sleep 1; done ;;
    *) shift ;;
  esac
done
exit %2
)SH")
                             .arg(tool.logPath, QString::number(defaultExitCode), preamble);
  writeScript(tool.path, script);
  return tool;
}

void GatedTool::open() const {
  QFile gate(gatePath);
  // Opening for writing creates the file, and its existence is all the script checks.
  if (!gate.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot open the gate " << gatePath.toStdString();
}

int GatedTool::finishedRuns() const {
  QFile done(donePath);
  // The file appears when the first run ends, so a missing one means 0.
  if (!done.open(QIODevice::ReadOnly)) return 0;
  return static_cast<int>(done.readAll().count('\n'));
}

GatedTool writeGatedTool(const QString& dir, const QString& name, const QString& program) {
  GatedTool tool;
  tool.path = QDir(dir).absoluteFilePath(name);
  tool.gatePath = tool.path + QStringLiteral(".gate");
  tool.donePath = tool.path + QStringLiteral(".done");
  // A gate left by an earlier tool of the same name would let runs through at once.
  QFile::remove(tool.gatePath);
  // The exit code is saved first, since the printf that records the end would overwrite $?.
  const QString script = QStringLiteral(R"SH(#!/bin/sh
while [ ! -e '%1' ]; do sleep 0.02; done
'%3' "$@"
CODE=$?
printf 'ended\n' >> '%2'
exit $CODE
)SH")
                             .arg(tool.gatePath, tool.donePath, program);
  writeScript(tool.path, script);
  return tool;
}

namespace {

bool writeCgroupFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(text) == text.size();
}

QByteArray readCgroupFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

}  // namespace

KernelHold::KernelHold() {
  static int serial = 0;
  const QString root = QStringLiteral("/sys/fs/cgroup/freezer");
  // The freezer's root cgroup has no freezer.state of its own, so cgroup.procs there also counts
  // as proof of the mount.
  if (!QFileInfo(root + QStringLiteral("/freezer.state")).exists() &&
      !QFileInfo(root + QStringLiteral("/cgroup.procs")).exists()) {
    _error = QStringLiteral("no cgroup v1 freezer at ") + root;
    return;
  }
  // The pid and the serial keep apart holds of parallel test programs and several holds within
  // one.
  const QString path =
      root + QStringLiteral("/tervik-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
  if (!QDir().mkpath(path)) {
    _error = QStringLiteral("cannot make ") + path;
    return;
  }
  // Set only once the directory exists: an empty _path means no hold to the other methods.
  _path = path;
}

KernelHold::~KernelHold() {
  if (_path.isEmpty()) return;
  // Frozen processes cannot end and leave. Without the thaw, the removal below would use up its
  // 500 tries, 10 ms apart, about 5 s.
  thaw();
  // A cgroup goes once its processes have left it (ended).
  for (int i = 0; i < 500 && !QDir().rmdir(_path); ++i) QThread::msleep(10);
}

bool KernelHold::freeze(const QList<qint64>& pids) {
  if (_path.isEmpty()) return false;
  for (const qint64 pid : pids) {
    // The kernel takes one pid per write. If one is refused, those before it stay in the cgroup,
    // not yet frozen.
    if (!writeCgroupFile(_path + QStringLiteral("/cgroup.procs"), QByteArray::number(pid))) return false;
  }
  // Freezing completes asynchronously: FREEZING until every process is frozen. A shell caught
  // between vfork and exec never freezes (it waits for its frozen child): thaw and try again.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (!writeCgroupFile(_path + QStringLiteral("/freezer.state"), "FROZEN")) return false;
    // Each attempt polls for about 0.5 s (100 times 5 ms), so 20 attempts take some 10 s before
    // the answer is false.
    for (int i = 0; i < 100; ++i) {
      if (readCgroupFile(_path + QStringLiteral("/freezer.state")) == "FROZEN") return true;
      QThread::msleep(5);
    }
    // Also runs after the last attempt, so a failed freeze does not leave the processes held.
    thaw();
    QThread::msleep(20);
  }
  return false;
}

void KernelHold::thaw() {
  if (!_path.isEmpty()) writeCgroupFile(_path + QStringLiteral("/freezer.state"), "THAWED");
}

}  // namespace fake_tools
