/*
 * Launches a child program while stop signals are held back, and swaps the signal handlers around
 * such a run. A signal arriving during spawnWatched stays pending until the old mask returns, when
 * the handler can read the child's id from the slot.
 */
#include "pictures/watched_child.h"

#include <csignal>
#include <cstdlib>

extern char** environ;

namespace pictures {

namespace {

// Index i here pairs with _before[i], so installing and restoring must walk the same order.
constexpr int kWatchedSignals[4] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

}  // namespace

StopSignals::StopSignals(void (*onStop)(int)) {
  struct sigaction ending {};
  ending.sa_handler = onStop;
  sigemptyset(&ending.sa_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < 4; ++i) {
    ::sigaction(kWatchedSignals[i], kWatchedSignals[i] == SIGPIPE ? &ignore : &ending, &_before[i]);
  }
}

void StopSignals::restore() {
  if (!_set) return;
  // Cleared first, so the destructor after an explicit restore() leaves handlers installed since
  // then alone.
  _set = false;
  for (int i = 0; i < 4; ++i) ::sigaction(kWatchedSignals[i], &_before[i], nullptr);
}

int spawnWatched(std::vector<std::string>& command, const posix_spawn_file_actions_t* actions, std::atomic<pid_t>& slot,
                 const std::function<void(pid_t)>& whileHeld) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so without this the child would inherit the
  // ignored SIGPIPE.
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The child would otherwise start with the mask blocked below.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  posix_spawnattr_setsigmask(&attributes, &unblocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, signal);
  sigset_t maskBefore;
  ::sigprocmask(SIG_BLOCK, &held, &maskBefore);
  // Points into the strings of command, which must stay unchanged until the spawn returns.
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned == 0) {
    slot.store(child);
    // Threads started here keep the signals held, so the calling thread is the one that takes them.
    if (whileHeld) whileHeld(child);
  }
  ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
  return spawned;
}

void useChosenFfmpeg(std::vector<std::string>& command) {
  // Only the exact word matches: "/usr/bin/ffmpeg" stays as given.
  if (command.empty() || command[0] != "ffmpeg") return;
  const char* chosen = std::getenv("TERVIK_FFMPEG");
  if (chosen != nullptr && *chosen != '\0') command[0] = chosen;
}

}  // namespace pictures
