/*
 * Joins a list of audio inputs into one file with a single ffmpeg command. planMerge settles the
 * shared settings from the first input, names the output and returns a closure that, once given
 * the final path, has _getFFmpegCommand write the arguments and adds one record with one run to
 * the batch. The static helpers gather rates, channels and lengths from the probed inputs, and
 * AudioEncoderRules fits those values to what the chosen format takes. List order is the order of
 * the sound, and the list must not be empty, since its first input is read without a check.
 */
#include "providers/tools/audio/audio_merger_tasks.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "models/output_file.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_args.h"

namespace {

// planMerge dereferences all five of these fields after resolving, so each needs a value here for
// inputs that set none of their own.
AudioMergerOptions audioMergerDefaults() {
  AudioMergerOptions options;
  options.format = QStringLiteral("mp3");
  options.outputPath = QStringLiteral("Same as first input");
  options.sampleRate = QStringLiteral("copy");
  options.bitrate = QStringLiteral("copy");
  options.deleteOriginalFile = false;
  return options;
}

// An unknown value becomes 0, which can never win the std::max searches below over a known
// positive one.
long long wholeOrZero(const std::optional<std::int64_t>& value) { return value.value_or(0); }

}  // namespace

AudioMergerTasks::AudioMergerTasks(TaskProviderBase& provider)
    : MergeToolTasks(provider, kFrom, audioMergerDefaults()) {}

AudioMergerOptions AudioMergerTasks::resolve(const InputAudio& first) const {
  using O = AudioMergerOptions;
  return resolveFields(first.audioMergerOptions, &O::format, &O::outputPath, &O::sampleRate, &O::bitrate,
                       &O::deleteOriginalFile);
}

// The closure holds the shared pointers and a copy of the resolved settings, so the inputs stay
// alive until it has run, and a later change of the tool-wide options does not reach this merge.
PlannedTask AudioMergerTasks::planMerge(const InputList& inputs) const {
  const AudioMergerOptions resolved = resolve(*inputs.front());
  const QString format = *resolved.format;
  OutputPathOptions naming;
  naming.selectedFormat = AudioEncoderRules::extensionFor(format);
  naming.rename = QStringLiteral("merged_file");
  const std::shared_ptr<InputAudio> first = inputs.front();
  return {first->path, *resolved.outputPath, naming, [inputs, resolved, format](QueueBatch& batch, const QString& out) {
            // The same total goes into the command's "-t" and into RunTaskArgs, so the length of
            // the output and the length the run is told agree.
            const std::chrono::microseconds total = totalDuration(inputs);
            const QStringList args =
                _getFFmpegCommand(inputs, out, *resolved.sampleRate, *resolved.bitrate, total, format);
            const std::shared_ptr<InputAudio>& head = inputs.front();
            OutputFile record(kFrom, head->mediaInformation, head->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = head->coverPath;
            std::vector<AudioMergerOptions> entries;
            QStringList paths;
            QStringList ids;
            // The record gets one entry per input: the settings are the shared ones, while trim,
            // path and media information are the input's own. The three lists are filled in the
            // same pass and so keep the same order.
            for (const auto& input : inputs) {
              AudioMergerOptions entry = resolved;
              entry.start = input->audioMergerOptions.start;
              entry.end = input->audioMergerOptions.end;
              entry.inputPath = input->path;
              entry.inputInfo = input->mediaInformation;
              entries.push_back(std::move(entry));
              paths << input->path;
              ids << input->id;
            }
            record.audioMergerOptions = std::move(entries);
            batch.add(std::move(record), {RunTaskArgs(args, total, out)}, paths, *resolved.deleteOriginalFile, ids);
          }};
}

QStringList AudioMergerTasks::_getFFmpegCommand(const InputList& inputs, const QString& outputPath,
                                                const QString& sampleRate, const QString& bitrate,
                                                std::chrono::microseconds total, const QString& format) {
  QStringList args;
  const int channels = mostChannels(inputs);
  // concat gives every part the first part's channels: with a mono file first, a stereo one
  // after it would be mixed down. Parts with fewer channels are brought up to the most instead.
  bool mixedChannels = false;
  // An input whose count is unknown reports 0 and so differs from the most, which sends all parts
  // through aformat. If no input tells its count, the most is 2 and every part is made stereo.
  for (const auto& input : inputs) mixedChannels = mixedChannels || channelsOf(*input) != channels;
  QString parts;
  QString concatInputs;
  for (int i = 0; i < inputs.size(); ++i) {
    const InputAudio& input = *inputs[i];
    const AudioMergerOptions& own = input.audioMergerOptions;
    // ffmpeg applies options to the next "-i", so the trim has to stand before its own input to
    // leave the others uncut.
    if (own.start) args << VideoToolFrame::trimInputArguments(own.start, own.end);
    args << QStringLiteral("-i") << input.path;
    if (mixedChannels) {
      // For a mono file followed by a stereo one this writes
      // "[0:a]aformat=channel_layouts=2c[part0];[1:a]aformat=channel_layouts=2c[part1];", and
      // concat then reads "[part0][part1]" instead of "[0:a][1:a]".
      parts += QStringLiteral("[%1:a]aformat=channel_layouts=%2c[part%1];").arg(i).arg(channels);
      concatInputs += QStringLiteral("[part%1]").arg(i);
    } else {
      concatInputs += QStringLiteral("[%1:a]").arg(i);
    }
  }
  // The number given as n must equal the number of labels in front of concat, which holds because
  // the loop adds exactly one per input. The label order decides the order of the sound.
  const QString graph = parts + concatInputs + QStringLiteral("concat=n=%1:v=0:a=1[outa]").arg(inputs.size());
  args << QStringLiteral("-filter_complex") << graph;
  args << QStringLiteral("-map") << QStringLiteral("[outa]");
  if (!format.isEmpty()) {
    // The first file's cover, as its record's picture is.
    args << AudioEncoderRules::coverArguments(inputs.front()->mediaInformation, 0,
                                              AudioEncoderRules::extensionFor(format));
  }
  args << AudioEncoderRules::encoderArguments(format);
  // As many bits as the deepest part holds, where the format keeps them.
  for (const auto& input : inputs) {
    // One answer that is not empty is enough, and the loop must stop there: a second one would
    // only name the encoder again.
    const QStringList depth = AudioEncoderRules::sampleDepthArguments(format, input->mediaInformation.firstAudioStream());
    if (depth.isEmpty()) continue;
    args << depth;
    break;
  }
  if (!format.isEmpty()) args << AudioEncoderRules::channelArguments(format, channels);

  // A rate the format does not offer is first moved to the nearest offered one, while "copy"
  // passes through. With inputs at 44100 and 48000 Hz, "copy" then wishes for 48000.
  const QString rateKey = format.isEmpty() ? sampleRate : AudioEncoderRules::offeredSampleRateKey(format, sampleRate);
  const long long wishedRate = rateKey == QLatin1String("copy") ? highestSampleRate(inputs) : rateKey.toLongLong();
  const long long wishedKbps = bitrate == QLatin1String("copy") ? highestBitrateKbps(inputs) : bitrate.toLongLong();
  std::optional<long long> rate = wishedRate;
  std::optional<long long> kbps = wishedKbps;
  if (!format.isEmpty()) {
    // No input told its rate: ffmpeg keeps what the graph gives rather than failing on 0.
    if (wishedRate <= 0) rate.reset();
    if (rate) rate = AudioEncoderRules::suitedSampleRate(format, static_cast<int>(*rate));
    // The 44100 only serves to look up the bit rates when no rate is known; "rate" itself stays
    // empty, so no "-ar" is written.
    const int outputRate = static_cast<int>(rate.value_or(44100));
    // The bit rate is judged by the channels the encoder will write, not those of the inputs: six
    // channels going to WMA are judged as stereo. A wish of 0 means unknown and leaves "-b:a" out.
    const std::optional<int> suited =
        wishedKbps > 0 ? AudioEncoderRules::suitedBitrate(format, static_cast<int>(wishedKbps), outputRate,
                                                          AudioEncoderRules::suitedChannels(format, channels))
                       : std::nullopt;
    kbps = suited ? std::optional<long long>(*suited) : std::nullopt;
  }
  if (kbps) args << QStringLiteral("-b:a") << QString::number(*kbps) + QLatin1Char('k');
  if (rate) args << QStringLiteral("-ar") << QString::number(*rate);
  if (AudioEncoderRules::isExperimental(format)) args << QStringLiteral("-strict") << QStringLiteral("-2");
  // Standing after all inputs, "-t" limits the output and not one of the parts.
  args << QStringLiteral("-t") << VideoToolFrame::trimLengthText(std::chrono::microseconds(0), total);
  args << outputPath;
  return args;
}

// The highest value is found in bit/s and divided only at the end, dropping the remainder: 128500
// and 96000 give 128.
long long AudioMergerTasks::highestBitrateKbps(const InputList& inputs) {
  long long highest = 0;
  for (const auto& input : inputs) highest = std::max(highest, wholeOrZero(input->mediaInformation.bitrate()));
  return highest / 1000;
}

long long AudioMergerTasks::highestSampleRate(const InputList& inputs) {
  long long highest = 0;
  for (const auto& input : inputs) highest = std::max(highest, wholeOrZero(input->mediaInformation.sampleRate()));
  return highest;
}

// A missing stream, a missing count and a count below 1 all come out as 0, the mark for unknown.
int AudioMergerTasks::channelsOf(const InputAudio& input) {
  const AudioStream* audio = input.mediaInformation.firstAudioStream();
  return audio && audio->channels && *audio->channels > 0 ? static_cast<int>(*audio->channels) : 0;
}

// The result is at least 1, so it can be written into the aformat layout as it stands.
int AudioMergerTasks::mostChannels(const InputList& inputs) {
  int most = 0;
  for (const auto& input : inputs) most = std::max(most, channelsOf(*input));
  return most > 0 ? most : 2;
}

std::chrono::microseconds AudioMergerTasks::totalDuration(const InputList& inputs) {
  std::chrono::microseconds total(0);
  for (const auto& input : inputs) {
    const AudioMergerOptions& own = input->audioMergerOptions;
    total += QueueBatch::expectedDuration(input->mediaInformation, own.start, own.end);
  }
  return total;
}

// `newIndex` is a gap counted before the file is taken out, so moving down the list needs one
// less. In A, B, C, moving 0 to 2 takes A out and puts it in at 1, giving B, A, C; moving 0 to 3
// gives B, C, A. The clamp uses the shortened list, whose size is the position after its last
// file. An `oldIndex` outside the list changes nothing.
AudioMergerTasks::InputList AudioMergerTasks::reordered(InputList inputs, int oldIndex, int newIndex) {
  if (oldIndex < 0 || oldIndex >= inputs.size()) return inputs;
  const std::shared_ptr<InputAudio> moved = inputs.takeAt(oldIndex);
  int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
  target = std::clamp(target, 0, static_cast<int>(inputs.size()));
  inputs.insert(target, moved);
  return inputs;
}
