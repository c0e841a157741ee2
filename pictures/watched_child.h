#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <spawn.h>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pictures {

// Starts `command` (found on PATH) with `actions` (may be null), its stop signals at their
// defaults and unblocked. The caller's SIGTERM, SIGINT and SIGHUP are held back until the child's
// id is in `slot` and `whileHeld` (when given) has run, so that a stop handler that ends the
// stored child never finds the slot empty while the child runs. Returns 0, or posix_spawnp's
// error with `slot` left as it was.
// From its making until restore() (or its end), SIGTERM, SIGINT and SIGHUP run `onStop`, and
// SIGPIPE is ignored: a reader gone away must not end a step, whose program's status tells.
class StopSignals {
 public:
  explicit StopSignals(void (*onStop)(int));
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() { restore(); }
  // The handlers there were before; again a no-op.
  void restore();

 private:
  struct sigaction _before[4]{};
  bool _set = true;
};

int spawnWatched(std::vector<std::string>& command, const posix_spawn_file_actions_t* actions, std::atomic<pid_t>& slot,
                 const std::function<void(pid_t)>& whileHeld = {});

// A first word "ffmpeg" of `command` becomes the program $TERVIK_FFMPEG names, when it is set:
// the one the application's settings chose.
void useChosenFfmpeg(std::vector<std::string>& command);

}  // namespace pictures
