#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/compressor_options.h"
#include "models/input_video.h"
#include "providers/tool_tasks.h"

// The video compressor: one ffmpeg run per input that re-encodes it at a constant rate factor
// under a bitrate ceiling taken from the input's own bitrate, to H.264 in general and to VP9 for
// a WebM output. A file's own CompressorOptions win over the tool-wide `defaults`.
class VideoCompressorTasks : public OptionsToolTasks<InputVideo, CompressorOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videoCompressor;

  explicit VideoCompressorTasks(TaskProviderBase& provider);

  QCoro::Task<void> vcoAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  CompressorOptions resolve(const InputVideo& input) const;

  // The argument list of one input. `quality` is the tool-wide rate factor (the file's own
  // wins), `maxRateK` the ceiling in kbit/s, `webm` selects the VP9 branch.
  static QStringList _getCommand(const InputVideo& input, const QString& outputPath, const QString& quality,
                                 qint64 maxRateK, bool webm);
  // 90 % of the input's container bitrate in kbit/s (1500 bit/s when unknown), at least 500.
  static qint64 bitrateCeiling(const MediaInformation& info);
  // The format handed to the output naming: a WMV or MPEG program stream (.mpg, .mpeg) input
  // kept as it is becomes MP4.
  static QString namingFormat(const QString& format, const MediaInformation& info);
  // Whether an output path takes the VP9 branch.
  static bool isWebmOutput(const QString& outputPath);

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};
