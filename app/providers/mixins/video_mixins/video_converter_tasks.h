#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/converter_options.h"
#include "models/input_video.h"
#include "providers/task_base.h"
#include "utils/output_path.h"

class QueueBatch;

// The video converter's tool-wide options and its queueing: one ffmpeg run per input that
// writes it into another container with a chosen video encoder and, optionally, a standard
// height. A file's own ConverterOptions win over these fields.
class VideoConverterTasks : public virtual TaskProviderBase {
 public:
  VideoConverterTasks();

  InputVideoList vcSelected;
  QString vcFormat = QStringLiteral("mp4");  // a container of videoFormatValues other than "copy"
  QString vcCodec = QStringLiteral("H264");  // codec key, compared without regard to case
  bool vcDeleteOriginalFile = false;
  QString vcOutputPath = QStringLiteral("Same as input");
  QString vcResolution = QStringLiteral("copy");  // "copy" or "2160p" ... "240p"

  // One task per input, in the order given; nothing reaches the worker unless every task of
  // the batch could be built.
  QCoro::Task<void> vcAddToQueue(InputVideoList inputs);

  // The argument list of one input (without the program and the runner's own arguments).
  // Public so that it can be checked without running ffmpeg.
  static QStringList _getConvertCommand(const InputVideo& input, const QString& outputPath,
                                        const QString& resolution, const QString& codec);

  // The codecs the converter offers for `format`: the rows of videoCodecValues that list it,
  // less the pairs this ffmpeg cannot write (VP8 in MP4, MPEG-4 in FLV), in table order.
  static QStringList codecsForFormat(const QString& format);

 private:
  // The file's own options, else the tool-wide ones; the trim as the file has it.
  ConverterOptions _resolve(const InputVideo& input) const;
  static OutputPathOptions _namingOptions(const QString& format);
  static void _addTask(QueueBatch& batch, const std::shared_ptr<InputVideo>& input, const ConverterOptions& resolved,
                       const QString& out);
};

// The encoder arguments of a codec key (lower-cased first); unknown keys copy the stream.
QStringList getCodecArgument(const QString& codec);
// "-vf" and the scale to a preset's height at the input's aspect with an even width; nothing
// for "copy" or an unknown preset.
QStringList getResolutionArgument(const QString& preset);
