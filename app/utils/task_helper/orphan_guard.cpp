#include "utils/task_helper/orphan_guard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace {

// Lines "+g<id>" / "-g<id>" list and forget a group, "+s<id>" / "-s<id>" a session. At the end of
// its input every group still listed is killed; a session's processes get the hang-up's grace
// (its shell hangs up its jobs when its terminal closes) and are then killed wherever their
// groups are. (dash's kill takes "-9" and a negative id, not "-KILL --".)
constexpr const char* kWatcherScript = R"sh(
groups=' '
sessions=' '
while read -r line; do
  id=${line#??}
  case $line in
    +g*) groups="$groups$id " ;;
    +s*) sessions="$sessions$id " ;;
    -g*) case $groups in *" $id "*) groups="${groups%%" $id "*} ${groups#*" $id "}" ;; esac ;;
    -s*) case $sessions in *" $id "*) sessions="${sessions%%" $id "*} ${sessions#*" $id "}" ;; esac ;;
  esac
done
for id in $groups; do kill -9 "-$id" 2>/dev/null; done
[ "$sessions" = ' ' ] && exit 0
sleep 2
for id in $sessions; do
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null < "$stat" || continue
    set -- ${line##*") "}
    [ "$4" = "$id" ] || continue
    pid=${stat#/proc/}
    kill -9 "${pid%/stat}" 2>/dev/null
  done
done
)sh";

// One line to the watcher, written whole: only system calls, so a forked child may send it too.
void sendWatchLine(int channel, char sign, char kind, long long id) {
  if (channel < 0 || id <= 0) return;
  char digits[24];
  int count = 0;
  for (long long rest = id; rest > 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
  char line[32];
  int length = 0;
  line[length++] = sign;
  line[length++] = kind;
  while (count > 0) line[length++] = digits[--count];
  line[length++] = '\n';
  // Never blocks nor raises SIGPIPE: a watcher that is gone or stuck only loses the entry.
  while (::send(channel, line, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
  }
}

class OrphanWatcher {
 public:
  OrphanWatcher() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A session of its own: a Ctrl-C or hang-up meant for us does not end it before its work;
    // default signals, whatever we ignore or block.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char shell[] = "/bin/sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(kWatcherScript), nullptr};
    const int spawned = ::posix_spawn(&_pid, shell, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (spawned != 0) {
      ::close(ends[0]);
      _pid = -1;
      return;
    }
    _channel = ends[0];
  }

  ~OrphanWatcher() {
    // An orderly end has ended its programs: the watcher finds nothing listed and ends at once.
    if (_channel >= 0) ::close(std::exchange(_channel, -1));
    if (_pid > 0) {
      while (::waitpid(_pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  OrphanWatcher(const OrphanWatcher&) = delete;
  OrphanWatcher& operator=(const OrphanWatcher&) = delete;

  int channel() const { return _channel; }
  pid_t pid() const { return _pid; }

 private:
  pid_t _pid = -1;
  int _channel = -1;
};

}  // namespace

namespace OrphanGuard {

namespace {

OrphanWatcher* orphanWatcher(bool start) {
  static std::atomic<OrphanWatcher*> started{nullptr};
  if (start) {
    static OrphanWatcher watcher;
    started = &watcher;
  }
  return started;
}

}  // namespace

int channel() { return orphanWatcher(true)->channel(); }

qint64 watcherPid() {
  const OrphanWatcher* watcher = orphanWatcher(false);
  return watcher != nullptr && watcher->pid() > 0 ? watcher->pid() : 0;
}

void watchOwnGroup(int channel) { sendWatchLine(channel, '+', 'g', ::getpgrp()); }

void watchOwnSession(int channel) { sendWatchLine(channel, '+', 's', ::getsid(0)); }

void forgetGroup(qint64 id) { sendWatchLine(channel(), '-', 'g', id); }

void forgetSession(qint64 id) { sendWatchLine(channel(), '-', 's', id); }

}  // namespace OrphanGuard
