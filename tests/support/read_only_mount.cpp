#include "support/read_only_mount.h"

#include <cerrno>
#include <cstring>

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
    _error = QString::fromLocal8Bit(std::strerror(errno));
    ::umount2(target.constData(), MNT_DETACH);
    return;
  }
  _active = true;
}

ReadOnlyMount::~ReadOnlyMount() {
  if (_active) ::umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
}

}  // namespace test_support
