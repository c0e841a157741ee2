#pragma once

#include <QtGlobal>

// Ends what our programs started when this process ends without ending it (a crash, SIGKILL).
// The kernel kills each program we start itself then (its parent-death signal), but not what
// that program started in turn: ImageMagick's delegates, the jobs of the setup terminal's shell.
// So a small watcher (a shell, in a session of its own) started on first use keeps the process
// groups and sessions our programs run in; when this process ends, however it ends, its end of
// the watcher's socket closes, and the watcher kills every group still listed at once, and every
// process of a listed session after the hang-up's grace. Registering from the started program
// itself, before it runs, leaves no moment in which it could start something unwatched. A group's
// id is not given again while any member lives, and one is forgotten once it has ended, so the
// watcher never reaches a stranger.
namespace OrphanGuard {

// The socket to the watcher (started on the first call; close-on-exec), or -1 when none could
// be started. Take it before forking a program.
int channel();

// The watcher's pid; 0 when none runs (not started yet, or it could not be).
qint64 watcherPid();

// In a started program between fork and exec (only system calls): lists its own process group,
// or its own session (a terminal's shell, whose jobs make groups of their own).
void watchOwnGroup(int channel);
void watchOwnSession(int channel);

// Once a listed group or session has ended (or has been killed): it is no longer listed.
void forgetGroup(qint64 id);
void forgetSession(qint64 id);

}  // namespace OrphanGuard
