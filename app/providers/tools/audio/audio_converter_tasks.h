#pragma once

#include <memory>
#include <utility>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/audio_converter_options.h"
#include "models/input_audio.h"
#include "providers/tool_tasks.h"

class MediaInformation;

// The audio converter: one ffmpeg run per input that writes it in another format, optionally
// at a chosen bit rate and sample rate and trimmed. A file's own AudioConverterOptions win over
// the tool-wide `defaults` field by field; the trim is the file's own.
class AudioConverterTasks : public OptionsToolTasks<InputAudio, AudioConverterOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::audioConverter;

  explicit AudioConverterTasks(TaskProviderBase& provider);

  // One task per input, in the order given; nothing reaches the worker unless every task of
  // the call could be built.
  QCoro::Task<void> acAddToQueue(InputAudioList inputs) { return queueInputs(std::move(inputs)); }

  // The file's own options, else the tool-wide ones; the trim as the file has it.
  AudioConverterOptions resolve(const InputAudio& input) const;

  // The argument list of one input (without the program and the runner's own arguments):
  // the trim before the input, the input, `streams`, `encoder`, the bit-rate and sample-rate
  // arguments, "-strict" "-2", the trimmed length, the output.
  static QStringList _getAudioConverterCommand(const InputAudio& input, const QString& outputPath,
                                               const QStringList& bitrateArguments,
                                               const QStringList& sampleRateArguments, const QStringList& encoder = {},
                                               const QStringList& streams = {});
  // The argument list a task runs for `input` with its `resolved` options: the streams, the
  // encoder and the rates suited to the format.
  static QStringList commandFor(const InputAudio& input, const AudioConverterOptions& resolved,
                                const QString& outputPath);
  // Which streams of a file of `info` an output of `format` gets, for a file with pictures: its
  // first sound with its cover as attached picture where the output holds one, else no picture
  // ("-vn"); then the channel count the encoder writes where it does not take the file's; then
  // what carries the file's tags where the output would leave them out.
  static QStringList streamArguments(const MediaInformation& info, const QString& format);

  // "-b:a" and the key with "k" ("192" -> 192k); nothing for "copy".
  static QStringList bitrateArguments(const QString& key);
  // "-ar" and the key ("44100"); nothing for "copy".
  static QStringList sampleRateArguments(const QString& key);

  // The bit-rate and sample-rate arguments `format`'s encoder takes for a file of `info`: the
  // chosen values where it takes them, else the nearest ones it takes (no "-b:a" when it takes
  // none of the table's). With "copy", a rate the encoder cannot write becomes the nearest one
  // it writes, and the bit rate is the source's as near as the encoder takes it (none for a
  // lossless format or an unknown source rate).
  struct RateArguments {
    QStringList bitrate;
    QStringList sampleRate;
  };
  static RateArguments suitedArguments(const MediaInformation& info, const QString& format, const QString& bitrate,
                                       const QString& sampleRate);

 protected:
  PlannedTask plan(const std::shared_ptr<InputAudio>& input) const override;
};
