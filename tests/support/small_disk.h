#pragma once

#include <QString>
#include <QtGlobal>

namespace test_support {

// A file system of `bytes` (a tmpfs) mounted on the folder `path` while the object lives: what
// is written there runs out of room as on a full disk, whoever writes, root included. Needs the
// right to mount (CI runs as root); `active()` tells whether the mount was made, `error()` why not.
class SmallDisk {
 public:
  SmallDisk(const QString& path, qint64 bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool active() const { return _active; }
  QString error() const { return _error; }

 private:
  QString _path;
  bool _active = false;
  QString _error;
};

}  // namespace test_support
