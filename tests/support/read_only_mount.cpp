/*
 * Makes paths read-only by binding each one onto itself and then remounting that bind with the
 * read-only flag. ReadOnlyMount does so in the calling process's mount namespace and takes the
 * mount away in its destructor. startWithReadOnlyPaths does it in the child between fork and exec,
 * in a namespace that ends with its processes, so it has nothing to undo.
 */
#include "support/read_only_mount.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <sys/mount.h>

namespace test_support {

ReadOnlyMount::ReadOnlyMount(const QString& path) : _path(path) {
  const QByteArray target = QFile::encodeName(path);
  if (::mount(target.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
    _error = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  // A bind mount takes the read-only flag only on a remount.
  if (::mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    // Taken before umount2, which may overwrite errno.
    _error = QString::fromLocal8Bit(std::strerror(errno));
    ::umount2(target.constData(), MNT_DETACH);
    return;
  }
  // Set only after both mounts succeeded, so the destructor leaves alone a path this object did
  // not mount.
  _active = true;
}

ReadOnlyMount::~ReadOnlyMount() {
  if (_active) ::umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
}

void startWithReadOnlyPaths(QProcess& process, const QStringList& paths) {
  // Encoded before the fork: the child only makes system calls.
  auto targets = std::make_shared<std::vector<QByteArray>>();
  for (const QString& path : paths) targets->push_back(QFile::encodeName(path));
  // The captured shared pointer keeps the encoded paths alive after this function returns, until
  // the process starts.
  process.setChildProcessModifier([targets] {
    auto fail = [](const char* what) {
      const char* why = std::strerror(errno);
      (void)!::write(STDERR_FILENO, what, std::strlen(what));
      (void)!::write(STDERR_FILENO, ": ", 2);
      (void)!::write(STDERR_FILENO, why, std::strlen(why));
      (void)!::write(STDERR_FILENO, "\n", 1);
      ::_exit(125);
    };
    if (::unshare(CLONE_NEWNS) != 0) fail("unshare");
    // Nothing mounted here may reach the test's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("private mounts");
    for (const QByteArray& target : *targets) {
      if (::mount(target.constData(), target.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0) fail("bind");
      if (::mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        fail("read-only remount");
      }
    }
  });
}

}  // namespace test_support
