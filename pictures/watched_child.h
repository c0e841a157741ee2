#pragma once

#include <atomic>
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
int spawnWatched(std::vector<std::string>& command, const posix_spawn_file_actions_t* actions, std::atomic<pid_t>& slot,
                 const std::function<void(pid_t)>& whileHeld = {});

}  // namespace pictures
