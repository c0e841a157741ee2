#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/waveform_data.h"

class RunStop;

// The waveform of an input: ffmpeg's block peak levels, cached as text in the thumbnails folder.
// A cache file belongs to one file as it is now (full path, size and modification time), so a
// same-named file elsewhere or an edited file gets its own. It is written under a temporary name
// and kept only after a successful run that gave at least one sample; a cache without samples
// counts as missing.
class WaveformCache {
 public:
  // "<thumbnailsDir>/<cleaned base name>_<key>.txt".
  static QString cachePath(const QString& thumbnailsDir, const QString& inputPath);
  // The measuring arguments (after the runner's own leading options).
  static QStringList extractionArguments(const QString& inputPath, std::chrono::microseconds duration);

  // The normalised samples of `inputPath`, from the cache or from a new run through the UI
  // thread's runner. Throws std::runtime_error when the thumbnails folder is not set or ffmpeg
  // cannot be started. A run ended through `stop` gives nothing and caches nothing.
  static QCoro::Task<std::vector<WaveformData>> load(QString inputPath, std::chrono::microseconds duration,
                                                     std::shared_ptr<RunStop> stop);
};
