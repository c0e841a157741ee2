#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// What one clearing of the cache came to; `error` says why it failed.
struct CacheClearResult {
  bool cleared = false;
  QString error;
};

// Empties the thumbnails folder (thumbnails, covers, waveform data) by deleting it and making it
// again. Only a folder that is safe to delete is touched: a non-empty absolute path strictly
// inside the program's own folder, resolved through links, that neither is nor holds the data
// folder with the settings and the history. Anything else is refused and nothing is deleted.
class CacheCleaner {
 public:
  CacheCleaner() = delete;

  // Why `folder` must not be deleted, or an empty text when it may. `appFolder` is the
  // program's own folder, `dataFolder` the folder of the settings and the database.
  static QString refusal(const QString& folder, const QString& appFolder, const QString& dataFolder);

  // Checks, deletes `folder` with everything in it and makes it again. A folder whose deletion
  // failed is not made again. Runs on the calling thread.
  static CacheClearResult clear(const QString& folder, const QString& appFolder, const QString& dataFolder);

  // The same on a worker thread; completes on the caller's thread.
  static QCoro::Task<CacheClearResult> clearInBackground(QString folder, QString appFolder, QString dataFolder);
};
