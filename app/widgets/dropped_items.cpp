/*
 * Turns dropped paths into a flat list of files without blocking the caller. The two coroutines at
 * the end start the folder walk on a pool thread, and runExpansion awaits its future. A failure
 * travels as a value in Expansion and becomes an exception only there.
 */
#include "widgets/dropped_items.h"

#include <stdexcept>

#include <QDirIterator>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace dropped_items {

namespace {

// Called through handleDroppedItems, the hook runs on the pool thread and has no lock, so set it
// before an expansion starts.
std::function<void()>& expansionHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void setExpansionHookForTesting(std::function<void()> hook) { expansionHook() = std::move(hook); }

Expansion listFilesRecursively(const QString& path) {
  if (!QFileInfo(path).isDir()) return {{}, QString::fromLatin1(kFolderDoesNotExist)};
  Expansion result;
  // No FollowSymlinks: linked folders are not entered, and NoSymLinks leaves out links to files.
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) result.files << it.next();
  return result;
}

// Results follow the order of the paths and keep duplicates: a folder dropped with a file inside
// it lists that file twice. A path that is neither folder nor file is skipped.
Expansion expandDroppedItems(const QStringList& paths) {
  if (expansionHook()) expansionHook()();
  Expansion result;
  for (const QString& path : paths) {
    const QFileInfo info(path);  // follows links: a dropped link counts as what it points to
    if (info.isDir()) {
      Expansion folder = listFilesRecursively(path);
      // A folder can vanish after the isDir check; its error then replaces everything gathered so
      // far.
      if (folder.error) return folder;
      result.files << folder.files;
    } else if (info.isFile()) {
      result.files << path;
    }
  }
  return result;
}

}  // namespace dropped_items

namespace {

QCoro::Task<QStringList> runExpansion(QFuture<dropped_items::Expansion> future) {
  const dropped_items::Expansion result = co_await future;
  if (result.error) throw std::runtime_error(result.error->toStdString());
  co_return result.files;
}

}  // namespace

QCoro::Task<QStringList> handleDroppedItems(QStringList paths) {
  QFuture<dropped_items::Expansion> future = QtConcurrent::run(dropped_items::expandDroppedItems, paths);
  QCoro::Task<QStringList> task = runExpansion(future);
  co_return co_await std::move(task);
}

QCoro::Task<QStringList> getFilesRecursively(QString path) {
  QFuture<dropped_items::Expansion> future = QtConcurrent::run(dropped_items::listFilesRecursively, path);
  QCoro::Task<QStringList> task = runExpansion(future);
  co_return co_await std::move(task);
}
