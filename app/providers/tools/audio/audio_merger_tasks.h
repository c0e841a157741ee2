#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/audio_merger_options.h"
#include "models/input_audio.h"
#include "providers/tools/merge_tool_tasks.h"

// The audio merger: one ffmpeg run that joins every listed input, in list order and each with
// its own trim, into "merged_file". Format, folder, bit rate, sample rate and the delete flag are
// read once, from the first input's record when set there, else from the tool-wide `defaults`;
// "copy" for the rates means the highest value among the inputs.
class AudioMergerTasks : public MergeToolTasks<InputAudio, AudioMergerOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::audioMerger;

  explicit AudioMergerTasks(TaskProviderBase& provider);

  // One task for all `inputs` (at least one), in their order.
  QCoro::Task<void> amAddToQueue(InputAudioList inputs) { return queueInputs(std::move(inputs)); }

  // The first input's format, folder, rates and delete flag, else the tool-wide ones; the trim
  // as that input has it.
  AudioMergerOptions resolve(const InputAudio& first) const;

  // The argument list of the merge: each input (trimmed when it has a start), the concat graph
  // (inputs with fewer channels than the most brought up to it first), the first input's cover
  // where the output holds one, the encoder where the container's default is wrong, "-ac" where
  // the encoder does not take the channels, "-b:a", "-ar", "-strict" "-2" for an experimental
  // encoder, "-t" with the total, the output. `bitrate` and `sampleRate` are table
  // keys; "copy" takes the highest value among the inputs. Both are then fitted to what the
  // format's encoder takes (the bit rate left out when it takes none of the table's).
  static QStringList _getFFmpegCommand(const InputList& inputs, const QString& outputPath, const QString& sampleRate,
                                       const QString& bitrate, std::chrono::microseconds total,
                                       const QString& format = QString());

  // The highest input bit rate in whole kbit/s (0 when none has one) and the highest input
  // sample rate in Hz (0 when none has one).
  static long long highestBitrateKbps(const InputList& inputs);
  static long long highestSampleRate(const InputList& inputs);
  // The channels of an input's first audio stream (0 when the probe does not tell) and the most
  // among the inputs, which the merge keeps (2 when no input tells).
  static int channelsOf(const InputAudio& input);
  static int mostChannels(const InputList& inputs);
  // The sum of the inputs' trimmed lengths (the probed duration where there is no end).
  static std::chrono::microseconds totalDuration(const InputList& inputs);

  // The reorder rule of the page's list: the file at `oldIndex` is taken out and put in at
  // `newIndex`, less one when it moved down the list.
  static InputList reordered(InputList inputs, int oldIndex, int newIndex);

 private:
  PlannedTask planMerge(const InputList& inputs) const override;
};
