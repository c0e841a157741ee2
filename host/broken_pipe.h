#pragma once

// Sets SIGPIPE to be ignored, so that writing to a pipe whose reader has gone (a child process
// that exited) fails with EPIPE instead of ending the program.
void ignoreBrokenPipe();
