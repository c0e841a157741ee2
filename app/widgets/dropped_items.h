#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// Turning dropped paths into file paths. The folder listing runs on a worker thread so that a
// large folder does not freeze the window; the result is delivered on the calling thread.

// The message a folder listing fails with when the folder is gone.
inline constexpr const char* kFolderDoesNotExist = "The folder does not exist.";

// Each path in order, following links: a folder is replaced by every plain file under it (see
// getFilesRecursively), a file stays as given, anything else is skipped. Duplicates stay.
// Fails with kFolderDoesNotExist when a folder vanishes before it is listed.
QCoro::Task<QStringList> handleDroppedItems(QStringList paths);

// Every plain file under the folder at any depth, in the order the folder listing gives them;
// links (to files or folders) and folders are left out, hidden files are included. Fails with
// kFolderDoesNotExist when `path` is not an existing folder.
QCoro::Task<QStringList> getFilesRecursively(QString path);

namespace dropped_items {

// The synchronous work behind the two operations (run on the worker thread): the files, or the
// failure text.
struct Expansion {
  QStringList files;
  std::optional<QString> error;
};
Expansion expandDroppedItems(const QStringList& paths);
Expansion listFilesRecursively(const QString& path);

// Tests: runs on the worker thread at the start of every expansion (an empty function removes
// it). Set it only while no expansion runs.
void setExpansionHookForTesting(std::function<void()> hook);

}  // namespace dropped_items
