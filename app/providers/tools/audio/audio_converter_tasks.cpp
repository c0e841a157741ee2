/*
 * Turns audio inputs into ffmpeg argument lists, one planned task per input. resolve merges a
 * file's own options with the tool-wide defaults; plan fixes the output extension and leaves the
 * rest to a callback that runs once the output name is known. The callback has commandFor build
 * the arguments, with the rates from suitedArguments and the streams from streamArguments, which
 * both ask AudioEncoderRules what the encoder accepts. The record keeps the merged options as
 * chosen, so the command may carry a different rate than the record shows.
 */
#include "providers/tools/audio/audio_converter_tasks.h"

#include <optional>
#include <utility>

#include "models/output_file.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_args.h"

namespace {

// resolve dereferences these five fields even when the file has a value of its own, because the
// argument of value_or is evaluated first. Each must therefore stay set. The trim is left empty
// here, as it belongs to the file.
AudioConverterOptions audioConverterDefaults() {
  AudioConverterOptions options;
  options.formatConvertTo = QStringLiteral("mp3");  // a key of audioFormatValues
  options.biterate = QStringLiteral("copy");  // a key of audioBitrateValues
  options.sampleRate = QStringLiteral("copy");  // a key of audioSampleRateValues
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  return options;
}

// toInt takes the whole text or fails, so "192" gives 192 while "copy" gives no value, which
// suitedArguments reads as no wish.
std::optional<int> wholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

AudioConverterTasks::AudioConverterTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, audioConverterDefaults()) {}

AudioConverterOptions AudioConverterTasks::resolve(const InputAudio& input) const {
  const AudioConverterOptions& own = input.converterOptions;
  AudioConverterOptions resolved;
  resolved.formatConvertTo = own.formatConvertTo.value_or(*defaults.formatConvertTo);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.biterate = own.biterate.value_or(*defaults.biterate);
  resolved.sampleRate = own.sampleRate.value_or(*defaults.sampleRate);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

PlannedTask AudioConverterTasks::plan(const std::shared_ptr<InputAudio>& input) const {
  const AudioConverterOptions resolved = resolve(*input);
  const QString format = *resolved.formatConvertTo;
  OutputPathOptions naming;
  // The extension can differ from the format key: "aac" and "alac" both become "m4a".
  naming.selectedFormat = AudioEncoderRules::extensionFor(format);
  // The callback runs later, so it holds a copy of the merged options: a change of the tool-wide
  // defaults in the meantime does not reach this task. The shared pointer keeps the input alive
  // until then.
  return {input->path, *resolved.outputPath, naming, [input, resolved, format](QueueBatch& batch, const QString& out) {
            const QStringList args = commandFor(*input, resolved, out);
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->coverPath;
            record.audioConverterOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

QStringList AudioConverterTasks::_getAudioConverterCommand(const InputAudio& input, const QString& outputPath,
                                                           const QStringList& bitrateArguments,
                                                           const QStringList& sampleRateArguments,
                                                           const QStringList& encoder, const QStringList& streams) {
  const AudioConverterOptions& own = input.converterOptions;
  // Order matters to ffmpeg: options before "-i" act on the input, those after it on the output,
  // whose path closes the list.
  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  args << streams;
  args << encoder;
  args << bitrateArguments << sampleRateArguments;
  // Lets ffmpeg use encoders it marks as experimental; it refuses the DTS one without this.
  args << QStringLiteral("-strict") << QStringLiteral("-2");
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

QStringList AudioConverterTasks::commandFor(const InputAudio& input, const AudioConverterOptions& resolved,
                                            const QString& outputPath) {
  const QString format = resolved.formatConvertTo.value_or(QString());
  const RateArguments rates = suitedArguments(input.mediaInformation, format, resolved.biterate.value_or("copy"),
                                              resolved.sampleRate.value_or("copy"));
  // The two lists cannot both name an encoder: the first does so for ALAC, the second for WAV and
  // AIFF.
  const QStringList encoder = AudioEncoderRules::encoderArguments(format) +
                              AudioEncoderRules::sampleDepthArguments(format, input.mediaInformation.firstAudioStream());
  return _getAudioConverterCommand(input, outputPath, rates.bitrate, rates.sampleRate, encoder,
                                   streamArguments(input.mediaInformation, format));
}

QStringList AudioConverterTasks::streamArguments(const MediaInformation& info, const QString& format) {
  QStringList args;
  if (info.hasVideo()) {
    // ffmpeg would otherwise encode a cover as a video stream where the container takes one
    // (Theora in Ogg) and fail where it takes none of its default (ALAC's M4A).
    const QStringList cover = AudioEncoderRules::coverArguments(info, 0, AudioEncoderRules::extensionFor(format));
    if (cover.isEmpty()) {
      args << QStringLiteral("-vn");
    } else {
      // An explicit "-map" turns off ffmpeg's own stream selection, so the sound has to be mapped
      // along with the cover or it would be missing from the output.
      args << QStringLiteral("-map") << QStringLiteral("0:a:0") << cover;
    }
  }
  const AudioStream* audio = info.firstAudioStream();
  if (audio && audio->channels) args << AudioEncoderRules::channelArguments(format, static_cast<int>(*audio->channels));
  args << AudioEncoderRules::tagArguments(format, info);
  return args;
}

QStringList AudioConverterTasks::bitrateArguments(const QString& key) {
  if (key == QLatin1String("copy")) return {};
  return {QStringLiteral("-b:a"), key + QLatin1Char('k')};
}

QStringList AudioConverterTasks::sampleRateArguments(const QString& key) {
  if (key == QLatin1String("copy")) return {};
  return {QStringLiteral("-ar"), key};
}

AudioConverterTasks::RateArguments AudioConverterTasks::suitedArguments(const MediaInformation& info,
                                                                        const QString& format, const QString& bitrate,
                                                                        const QString& sampleRate) {
  RateArguments arguments;
  // 0 stands for an unknown input rate and keeps the "copy" branch below from asking for a
  // resample.
  const int inputRate = static_cast<int>(info.sampleRate().value_or(0));
  const AudioStream* audio = info.firstAudioStream();
  // The bit rate suits the channels the encoder will write.
  const int channels =
      AudioEncoderRules::suitedChannels(format, audio && audio->channels ? static_cast<int>(*audio->channels) : 2);

  // The rate the output will have.
  int outputRate = inputRate;
  // A chosen rate the format does not offer is taken as the picker keeps it.
  if (const std::optional<int> wished = wholeNumber(AudioEncoderRules::offeredSampleRateKey(format, sampleRate))) {
    // A key that is no number comes back unchanged and skips this branch. suitedSampleRate changes
    // the value further just when the format offers none of the table's rates.
    outputRate = AudioEncoderRules::suitedSampleRate(format, *wished);
    arguments.sampleRate = sampleRateArguments(QString::number(outputRate));
  } else if (inputRate > 0 && !AudioEncoderRules::writesSampleRate(format, inputRate)) {
    // "copy" cannot be honoured: the nearest rate the encoder writes.
    outputRate = AudioEncoderRules::suitedSampleRate(format, inputRate);
    // A 44100 Hz source into Opus: the nearest written rates are 24000 (20100 away) and 48000
    // (3900 away), so "-ar 48000" is added. A source rate the encoder does write adds no argument.
    arguments.sampleRate = sampleRateArguments(QString::number(outputRate));
  }

  // "Same as input" is the source's bit rate, as near as the encoder takes it (ffmpeg's own
  // default would double a 32 kbit/s talk, or halve a 256 kbit/s song).
  std::optional<int> wishedKbps = wholeNumber(bitrate);
  // A lossless format or an unknown source rate leaves the wish empty; no "-b:a" is written then
  // and the encoder uses its own setting.
  if (!wishedKbps && !AudioEncoderRules::ignoresBitrate(format) && AudioEncoderRules::sourceKbps(info) > 0) {
    wishedKbps = AudioEncoderRules::sourceKbps(info);
  }
  if (const std::optional<int> wished = wishedKbps) {
    // Without a known rate the encoder's own limits at 44.1 kHz are the guess.
    const int rate = outputRate > 0 ? outputRate : 44100;
    // The sample rate has to be settled before this step, since the Vorbis and DTS limits depend
    // on the rate and channels of the output, not of the source. An empty result leaves out
    // "-b:a".
    if (const std::optional<int> kbps = AudioEncoderRules::suitedBitrate(format, *wished, rate, channels)) {
      arguments.bitrate = bitrateArguments(QString::number(*kbps));
    }
  }
  return arguments;
}
