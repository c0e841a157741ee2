#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

// Makes `process` start in a mount namespace of its own in which each of `paths` is a read-only
// bind mount of itself: the child (and what it starts) cannot write there, root included, while
// the rest of the system, other tests among them, still can. Call before start(); needs the
// right to mount (CI runs as root). A child that cannot set the view up writes why to its
// standard error and exits with 125.
void startWithReadOnlyPaths(QProcess& process, const QStringList& paths);

}  // namespace test_support
