#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/compressor_options.h"
#include "models/input_video.h"
#include "providers/task_base.h"
#include "utils/output_path.h"

class QueueBatch;

// The video compressor's tool-wide options and its queueing: one ffmpeg run per input that
// re-encodes it at a constant rate factor under a bitrate ceiling taken from the input's own
// bitrate, to H.264 in general and to VP9 for a WebM output.
class VideoCompressorTasks : public virtual TaskProviderBase {
 public:
  VideoCompressorTasks();

  InputVideoList vcoSelected;
  bool vcoDeleteOriginalFile = false;
  QString vcoFormat = QStringLiteral("copy");  // "copy" keeps the input's container
  QString vcoOutputPath = QStringLiteral("Same as input");
  QString vcoCrf = QStringLiteral("23");

  QCoro::Task<void> vcoAddToQueue(InputVideoList inputs);

  // The argument list of one input. `quality` is the tool-wide rate factor (the file's own
  // wins), `maxRateK` the ceiling in kbit/s, `webm` selects the VP9 branch.
  static QStringList _getCommand(const InputVideo& input, const QString& outputPath, const QString& quality,
                                 qint64 maxRateK, bool webm);
  // 90 % of the input's container bitrate in kbit/s (1500 bit/s when unknown), at least 500.
  static qint64 bitrateCeiling(const MediaInformation& info);
  // The format handed to the output naming: a WMV input kept as it is becomes MP4.
  static QString namingFormat(const QString& format, const MediaInformation& info);
  // Whether an output path takes the VP9 branch.
  static bool isWebmOutput(const QString& outputPath);

 private:
  CompressorOptions _resolve(const InputVideo& input) const;
  static OutputPathOptions _namingOptions(const QString& format, const MediaInformation& info);
  static void _addTask(QueueBatch& batch, const std::shared_ptr<InputVideo>& input, const CompressorOptions& resolved,
                       const QString& out, const QString& quality);
};
