#pragma once

#include <QString>

namespace test_support {

// Whether this test process is the child that runCurrentTestInPrivateMounts started.
bool inPrivateMounts();

// Runs the current test again in a child process with a mount namespace of its own (unshare), in
// which it may mount what it needs (a small or read-only file system) unseen by anything else;
// the test fails unless the child passes it. Needs the right to mount (CI runs as root). The
// calling test returns right after, and does its work when inPrivateMounts() is true.
void runCurrentTestInPrivateMounts();

// Mounts a tmpfs of `bytes` bytes on the folder `path` (in a private mount namespace only); true
// once it is mounted.
bool mountSmallDisk(const QString& path, qint64 bytes);

// Writes a filler file at `path` until its file system is full; true once no byte more fits.
bool fillDisk(const QString& path);

}  // namespace test_support
