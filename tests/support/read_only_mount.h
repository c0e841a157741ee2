#pragma once

#include <QString>

namespace test_support {

// A read-only bind mount of `path` onto itself while the object lives: the file (or folder)
// can be read but not written, replaced or renamed over, whoever asks, root included. Needs
// the right to mount (CI runs as root); `active()` tells whether the mount was made, `error()`
// why not.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const QString& path);
  ~ReadOnlyMount();
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  bool active() const { return _active; }
  QString error() const { return _error; }

 private:
  QString _path;
  bool _active = false;
  QString _error;
};

}  // namespace test_support
