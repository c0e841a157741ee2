#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/converter_options.h"
#include "models/input_video.h"
#include "providers/tool_tasks.h"

// The video converter: one ffmpeg run per input that writes it into another container with a
// chosen video encoder and, optionally, a standard height. A file's own ConverterOptions win
// over the tool-wide `defaults`.
class VideoConverterTasks : public OptionsToolTasks<InputVideo, ConverterOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videoConverter;

  explicit VideoConverterTasks(TaskProviderBase& provider);

  // One task per input, in the order given; nothing reaches the worker unless every task of
  // the batch could be built.
  QCoro::Task<void> vcAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  // The file's own options, else the tool-wide ones; the trim as the file has it.
  ConverterOptions resolve(const InputVideo& input) const;

  // The argument list of one input (without the program and the runner's own arguments).
  static QStringList _getConvertCommand(const InputVideo& input, const QString& outputPath, const QString& resolution,
                                        const QString& codec);

  // The codecs the converter offers for `format`: the rows of videoCodecValues that list it,
  // less the pairs this ffmpeg cannot write (VP8 in MP4, MPEG-4 in FLV), in table order.
  static QStringList codecsForFormat(const QString& format);

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};

// The encoder arguments of a codec key (lower-cased first); unknown keys copy the stream.
QStringList getCodecArgument(const QString& codec);
// "-vf" and the scale to a preset's height at the input's aspect with an even width; nothing
// for "copy" or an unknown preset.
QStringList getResolutionArgument(const QString& preset);
