#include "setup/setup_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/setup_shell.h"
#include "utils/tool_path_test.h"

namespace setup_test {

namespace {

// Files beside the script steer it: sudo.nopasswd or sudo.cached skips the question, and a right
// answer creates sudo.cached, so later calls in the same test don't ask. With -n it fails with
// status 1 instead of asking. Questions and answers go through /dev/tty, so redirected output
// doesn't hide them. Each answer is logged before it is compared; three wrong ones raise tries to
// 3 and end the script with status 1. What follows the options is run by exec, so its exit status
// becomes sudo's.
const char* const kFakeSudo = R"SH(#!/bin/bash
# Stand-in for sudo: asks on the terminal without echo and checks the answer, as sudo does.
here=$(dirname "$0")
prompt="[sudo] password for tester: "
nonint=0
validate=0
while [ $# -gt 0 ]; do
  case "$1" in
    -p) prompt="$2"; shift 2 ;;
    -n) nonint=1; shift ;;
    -v) validate=1; shift ;;
    --) shift; break ;;
    -*) shift ;;
    *) break ;;
  esac
done
if [ ! -e "$here/sudo.nopasswd" ] && [ ! -e "$here/sudo.cached" ]; then
  if [ $nonint -eq 1 ]; then echo "sudo: a password is required" >&2; exit 1; fi
  silent=-s
  [ -e "$here/sudo.echo" ] && silent=
  tries=0
  while :; do
    IFS= read -r $silent -p "$prompt" answer < /dev/tty 2> /dev/tty || exit 1
    [ -n "$silent" ] && printf '\n' > /dev/tty
    printf '%s\n' "$answer" >> "$here/sudo.received"
    if [ "$answer" = "$(cat "$here/sudo.password")" ]; then
      : > "$here/sudo.cached"
      break
    fi
    sleep "$(cat "$here/sudo.delay" 2>/dev/null || echo 0)"
    tries=$((tries + 1))
    if [ $tries -ge 3 ]; then echo "sudo: 3 incorrect password attempts" > /dev/tty; exit 1; fi
    echo "Sorry, try again." > /dev/tty
  done
fi
[ $validate -eq 1 ] && exit 0
[ $# -eq 0 ] && exit 0
exec "$@"
)SH";

// Logs each call first, then for "install -y ffmpeg imagemagick" drops -y, keeps two packages and
// writes the tools ffmpeg and convert. Packages marked as failing are looked for before anything
// is written, so a failed call leaves no tool behind. The delay sleeps in the background under
// wait because bash runs a trap only after a foreground command has ended, while wait is
// interrupted at once by Ctrl-C.
const char* const kFakeAptGet = R"SH(#!/bin/bash
# Stand-in for apt-get: prints what apt-get prints and puts small working tools in place.
here=$(dirname "$0")
# The trap first: once a test sees the run in the log, a Ctrl-C is always recorded. Then it ends
# by the signal, as apt-get does, so the installer's shell ends with it.
trap 'echo interrupted >> "$here/apt-get.log"; trap - INT; kill -INT $$' INT
printf '%s\n' "$*" >> "$here/apt-get.log"
tools=$(cat "$here/apt-get.target")
case "$1" in
  update) echo "Hit:1 http://deb.debian.org/debian bookworm InRelease"; echo "Reading package lists... Done"; exit 0 ;;
  install) ;;
  *) echo "E: Invalid operation $1"; exit 100 ;;
esac
shift
packages=()
for a in "$@"; do case "$a" in -*) ;; *) packages+=("$a") ;; esac; done
echo "Reading package lists... Done"
echo "Building dependency tree... Done"
echo "Reading state information... Done"
for p in "${packages[@]}"; do
  if [ -e "$here/apt-get.fail.$p" ]; then echo "E: Unable to locate package $p"; exit 100; fi
done
echo "The following NEW packages will be installed:"
echo "  ${packages[*]}"
echo "0 upgraded, ${#packages[@]} newly installed, 0 to remove and 0 not upgraded."
echo "Need to get 1,024 kB of archives."
sleep "$(cat "$here/apt-get.delay" 2>/dev/null || echo 0)" &
wait $!
for p in "${packages[@]}"; do
  echo "Get:1 http://deb.debian.org/debian bookworm/main amd64 $p amd64 1.0 [512 kB]"
  echo -e "Setting up $p (1.0) ...\e[0m"
  case "$p" in
    ffmpeg) tool=ffmpeg ;;
    imagemagick) tool=convert ;;
    *) continue ;;
  esac
  printf '#!/bin/sh\nexit 0\n' > "$tools/$tool"
  chmod +x "$tools/$tool"
done
echo "Processing triggers for man-db (2.11.2-2) ..."
)SH";

// Only -u as the first argument is answered here. The rest goes to the real program by its full
// path, since a plain id would find this script again through PATH.
const char* const kFakeId = R"SH(#!/bin/bash
# Stand-in for id: an ordinary user, so the installer goes through sudo even when tests run as root.
if [ "$1" = "-u" ]; then echo 1000; else exec /usr/bin/id "$@"; fi
)SH";

// A file that can't be opened reads as empty, which suits logs that don't exist until a script
// first writes to them.
QString readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// "a\nb\n" splits into "a", "b" and an empty string, and the last is dropped. A missing file gives
// a single empty string and so ends as an empty list, which means no runs or no answers.
QStringList linesOf(const QString& path) {
  QStringList lines = readFile(path).split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

QCoro::Task<bool> RecordingHandler::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

// ---- FakeSystem ----

FakeSystem::FakeSystem(const QString& root, const QString& toolsFolder)
    : _fakeBin(QDir(root).filePath(QStringLiteral("fakebin"))),
      _toolsDir(QDir(root).filePath(toolsFolder)),
      _sysBin(QDir(root).filePath(QStringLiteral("sysbin"))) {
  QDir().mkpath(_fakeBin);
  QDir().mkpath(_toolsDir);
  QDir().mkpath(_sysBin);
  // The folder of links stands in for /usr/bin and /bin on the PATH, so a script that needs
  // another program by its bare name needs an entry here.
  for (const char* program : {"bash", "cat", "dirname", "sleep", "chmod", "mkdir", "rm", "stty", "env", "true"}) {
    const QString name = QString::fromLatin1(program);
    const QString real = QStringLiteral("/usr/bin/") + name;
    QFile::link(QFileInfo::exists(real) ? real : QStringLiteral("/bin/") + name, QDir(_sysBin).filePath(name));
  }
  write(QStringLiteral("sudo"), kFakeSudo);
  write(QStringLiteral("apt-get"), kFakeAptGet);
  write(QStringLiteral("id"), kFakeId);
  QFile target(QDir(_fakeBin).filePath(QStringLiteral("apt-get.target")));
  // EXPECT rather than ASSERT, since ASSERT returns from the function and a constructor can't do
  // that.
  EXPECT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(_toolsDir.toUtf8());
  target.close();
  setPassword(QStringLiteral("right horse"));
}

// Needs the fakebin folder to exist already. The execute permission is what lets the shell find
// the file as a command on the PATH.
void FakeSystem::write(const QString& name, const QByteArray& content) const {
  QFile file(QDir(_fakeBin).filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString FakeSystem::path() const { return _fakeBin + QLatin1Char(':') + _toolsDir + QLatin1Char(':') + _sysBin; }

// The script reads this file anew for each answer, so a change counts from the next answer on.
void FakeSystem::setPassword(const QString& password) {
  QFile file(QDir(_fakeBin).filePath(QStringLiteral("sudo.password")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(password.toUtf8());
}

// Only the existence of the file matters, so opening it for writing is enough. The same holds for
// the marks for echo and for failing packages.
void FakeSystem::setNoPassword() {
  QFile file(QDir(_fakeBin).filePath(QStringLiteral("sudo.nopasswd")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The script then reads without -s and leaves out its own line break, as the echoed Enter already
// gives one.
void FakeSystem::setPromptWithEcho() {
  QFile file(QDir(_fakeBin).filePath(QStringLiteral("sudo.echo")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Written as text for sleep, so 0.5 waits half a second. The pause comes before "Sorry, try
// again." is printed.
void FakeSystem::setWrongPasswordDelay(double seconds) {
  QFile file(QDir(_fakeBin).filePath(QStringLiteral("sudo.delay")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::number(seconds));
}

// One such package stops the whole call: with imagemagick marked, a call for ffmpeg and
// imagemagick installs neither.
void FakeSystem::failPackage(const QString& package) {
  QFile file(QDir(_fakeBin).filePath(QStringLiteral("apt-get.fail.") + package));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

void FakeSystem::setInstallDelay(double seconds) {
  QFile file(QDir(_fakeBin).filePath(QStringLiteral("apt-get.delay")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::number(seconds));
}

void FakeSystem::installTool(const QString& name) {
  QFile file(QDir(_toolsDir).filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("#!/bin/sh\nexit 0\n");
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString FakeSystem::aptLogPath() const { return QDir(_fakeBin).filePath(QStringLiteral("apt-get.log")); }

QStringList FakeSystem::aptRuns() const { return linesOf(aptLogPath()); }

QStringList FakeSystem::receivedPasswords() const {
  return linesOf(QDir(_fakeBin).filePath(QStringLiteral("sudo.received")));
}

// ---- SetupTest ----

void SetupTest::SetUp() {
  // Saved before anything is changed, for TearDown to put back.
  _path = qgetenv("PATH");
  _home = qgetenv("HOME");
  Cache::resetForTesting();
  awaitTask(Cache::init());
  // Cleared before the handler is added, so that this test's reports go to a fresh catcher.
  ErrorCatcher::resetForTesting();
  ErrorCatcher::instance().addHandler(reports);
  fake = std::make_unique<FakeSystem>(appFolder.scratch());
  usePath(fake->path());
  useHome(QStringLiteral("home"));
  SetupShell::setStartPauseForTesting(std::chrono::milliseconds(200));
  SetupShell::setInstallerSourceForTesting(SetupShell::InstallerSource{});
  // Created last, when PATH, HOME and the overrides are in place, so nothing it starts runs with
  // the machine's own settings.
  shell = std::make_unique<SetupShell>();
}

void SetupTest::TearDown() {
  // The shell goes while the fake environment still stands; the spin then leaves time for what its
  // end sets off before the overrides are lifted.
  shell.reset();
  spin(20);
  SetupShell::setStartPauseForTesting(std::nullopt);
  SetupShell::setInstallerSourceForTesting(std::nullopt);
  SetupShell::setInstalledInstallerForTesting(std::nullopt);
  qputenv("PATH", _path);
  qputenv("HOME", _home);
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

AutomaticSetupController::Waits SetupTest::fastWaits() {
  AutomaticSetupController::Waits waits;
  waits.afterCheck = std::chrono::milliseconds(1000);
  waits.passwordCheck = std::chrono::milliseconds(700);
  waits.beforeDone = std::chrono::milliseconds(50);
  // The hang-up comes as soon as the cancelled job has ended; only a hung one meets this limit.
  // (A loaded machine may take longer than a user's grace to run a program's Ctrl-C handler.)
  waits.interruptGrace = std::chrono::milliseconds(60000);
  return waits;
}

// Call it before the setup is started. The file gets neither an interpreter line nor the execute
// permission, so it is a script for a shell to read, not a program to launch. A second call
// overwrites the first.
QString SetupTest::writeInstaller(const QString& body) {
  const QString path = QDir(appFolder.scratch()).filePath(QStringLiteral("installer.sh"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(body.toUtf8());
  file.close();
  SetupShell::setInstalledInstallerForTesting(path);
  return path;
}

// An existing folder is used again with its content, as mkpath also succeeds then. HOME changes
// for the whole process until TearDown restores it.
QString SetupTest::useHome(const QString& name) {
  const QString home = QDir(appFolder.scratch()).filePath(name);
  QDir().mkpath(home);
  qputenv("HOME", home.toUtf8());
  return home;
}

void SetupTest::usePath(const QString& path) { qputenv("PATH", path.toUtf8()); }

QVariant SetupTest::setting(const QString& key) const { return Cache::settingsBox().get(key); }

}  // namespace setup_test
