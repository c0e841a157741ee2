/*
 * Sets a process-wide signal disposition; repeated calls change nothing further.
 */
#include "host/broken_pipe.h"

#include <csignal>

void ignoreBrokenPipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}
