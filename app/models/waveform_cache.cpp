/*
 * Gives the waveform samples of an input, measuring it with ffmpeg only when no usable cache
 * exists. The cache path comes from the file's present state, and the file holds ffmpeg's raw
 * printout rather than the samples. Cached and new text therefore pass through the same parser,
 * and a change in normalising also reaches old caches.
 */
#include "models/waveform_cache.h"

#include <stdexcept>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "utils/output_path.h"
#include "utils/task_helper/run_stop.h"
#include "utils/task_helper/task_helper.h"

QString WaveformCache::cachePath(const QString& thumbnailsDir, const QString& inputPath) {
  const QFileInfo info(inputPath);
  // The zero characters keep the parts apart; without them a path ending in "1" with size 23 would
  // read the same as one ending in "12" with size 3.
  const QString identity = info.absoluteFilePath() + QChar(0) + QString::number(info.size()) + QChar(0) +
                           QString::number(info.lastModified().toMSecsSinceEpoch());
  // The first 16 hex digits keep 64 bits of the hash. The base name in front does not tell files
  // apart; the key does.
  const QString key =
      QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
  return QDir(thumbnailsDir).filePath(removeCharacters(info.completeBaseName(), false) + QLatin1Char('_') + key +
                                      QStringLiteral(".txt"));
}

// Each block of samples becomes one frame, reset=1 restarts the statistics for every frame, and
// file=- prints the levels to standard output while the null format discards the sound. A 5-minute
// input gets blocks of 4000 samples, 12 a second at 48 kHz; a 20-minute one gets 16000.
QStringList WaveformCache::extractionArguments(const QString& inputPath, std::chrono::microseconds duration) {
  return {QStringLiteral("-i"),
          TaskHelperBase::absolutePath(inputPath),
          QStringLiteral("-y"),
          QStringLiteral("-af"),
          QStringLiteral("asetnsamples=") + QString::number(getAsetnsamples(duration)) +
              QStringLiteral(",astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.Peak_level:file=-"),
          QStringLiteral("-f"),
          QStringLiteral("null"),
          QStringLiteral("-")};
}

QCoro::Task<std::vector<WaveformData>> WaveformCache::load(QString inputPath, std::chrono::microseconds duration,
                                                           std::shared_ptr<RunStop> stop) {
  TaskHelper& helper = TaskHelper::instance();
  if (!helper.thumbnailsDir) throw std::runtime_error("The thumbnails folder is not set");
  const QString path = cachePath(*helper.thumbnailsDir, inputPath);
  if (QFileInfo::exists(path)) {
    std::vector<WaveformData> cached = processLogFile(path);
    if (!cached.empty()) co_return cached;
  }
  if (stop && stop->isStopped()) co_return {};
  QStringList args = extractionArguments(inputPath, duration);
  QCoro::Task<ProcessResult> run = helper.runRawCommand(std::move(args), stop);
  const ProcessResult result = co_await std::move(run);
  // Asked again after the wait, since a stopped run may leave a partial printout that must be
  // neither returned nor cached.
  if (stop && stop->isStopped()) co_return {};
  const QString log = result.stdout + result.stderr;
  std::vector<WaveformData> samples = processLog(log);
  // A failed run still returns what samples it gave, but only a complete one is cached. Failing to
  // write the cache does not affect the result.
  if (result.exitCode == 0 && !samples.empty()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(log.toUtf8());
      file.commit();
    }
  }
  co_return samples;
}
