/*
 * Ties a tmpfs mount to the object's life: the constructor mounts it or keeps the system's reason
 * in `_error`, and `_active` tells the destructor whether there is a mount to take down.
 */
#include "support/small_disk.h"

#include <cerrno>
#include <cstring>

#include <QByteArray>
#include <QFile>
#include <sys/mount.h>

namespace test_support {

SmallDisk::SmallDisk(const QString& path, qint64 bytes) : _path(path) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
  if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
    _error = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  _active = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes the mount off the path at once, even while a file on it is still open; a
  // plain unmount would fail as busy.
  if (_active) ::umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
}

}  // namespace test_support
