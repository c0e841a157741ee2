/*
 * Turns one audio track of a video into an audio file through a single ffmpeg command. plan
 * settles the options and the output's extension, and returns a callback that builds the command
 * and adds record and task to the batch once the output path is known. The encoder table decides
 * which formats get encoder, channel and sample rate arguments. audioTracks separately lists a
 * file's tracks by position and language.
 */
#include "providers/tools/video/audio_extractor_tasks.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "models/output_file.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/task_helper/media_information.h"
#include "utils/value_tables.h"
#include "worker/run_task_args.h"

namespace {

// These three fields must stay set: resolve and plan dereference them without a check. Track,
// start and end have no tool-wide value and come from the input alone.
AudioExtractorOptions audioExtractorDefaults() {
  AudioExtractorOptions options;
  options.format = QStringLiteral("mp3");
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  return options;
}

// Maps a format's name to ffmpeg's encoder name, which may differ, as "dts" and "dca" do. A format
// missing here gets no encoder arguments, and its channels and rate are left alone too.
const ValueTable<QString>& encoders() {
  static const ValueTable<QString> table{
      {"mp3", "libmp3lame"}, {"aac", "aac"},      {"flac", "flac"}, {"wav", "pcm_s16le"},
      {"ogg", "libvorbis"},  {"opus", "libopus"}, {"wma", "wmav2"}, {"alac", "alac"},
      {"aiff", "pcm_s16be"}, {"ac3", "ac3"},      {"dts", "dca"},
  };
  return table;
}

}  // namespace

AudioExtractorTasks::AudioExtractorTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, audioExtractorDefaults()) {}

// The input's own choice wins over the tool-wide default, field by field. The result always has
// format, output path and delete flag set, which lets plan dereference them.
AudioExtractorOptions AudioExtractorTasks::resolve(const InputVideo& input) const {
  const AudioExtractorOptions& own = input.audioExtractorOptions;
  AudioExtractorOptions resolved;
  resolved.format = own.format.value_or(*defaults.format);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.trackNo = own.trackNo;
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

PlannedTask AudioExtractorTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const AudioExtractorOptions resolved = resolve(*input);
  const QString toolFormat = *defaults.format;
  OutputPathOptions naming;
  naming.selectedFormat = extensionOf(*resolved.format);
  // The callback runs after plan has returned, so it holds the input by shared pointer and the
  // resolved options and tool format as copies; a later change of the defaults does not reach this
  // task.
  return {input->path, *resolved.outputPath, naming,
          [input, resolved, toolFormat](QueueBatch& batch, const QString& out) {
            const QStringList args = _getAudioExtractorCommand(*input, out, toolFormat);
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.audioExtractorOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

QString AudioExtractorTasks::extensionOf(const QString& format) {
  // ffmpeg has no ".alac" muxer: every ALAC task named so would fail.
  return format == QLatin1String("alac") ? QStringLiteral("m4a") : format;
}

// Argument order matters to ffmpeg: options placed before "-i" apply to the input, those after it
// to the output, and the output path closes the list. The format passed in is used only when the
// input has none of its own.
QStringList AudioExtractorTasks::_getAudioExtractorCommand(const InputVideo& input, const QString& outputPath,
                                                           const QString& format) {
  const AudioExtractorOptions& own = input.audioExtractorOptions;
  const QString chosen = own.format.value_or(format);
  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  // The number counts audio streams only, from zero: trackNo 1 gives "0:a:1", the second audio
  // stream, wherever the video stream lies.
  args << QStringLiteral("-map") << QStringLiteral("0:a:%1").arg(own.trackNo);
  // The file's cover goes along where the output holds one; no other picture ever does.
  const QStringList cover = AudioEncoderRules::coverArguments(input.mediaInformation, 0, extensionOf(chosen));
  QStringList encode = _getAudioEncodeArgs(chosen);
  // "-vn" switches off all pictures in the output, so left in place it would discard the mapped
  // cover as well.
  if (!cover.isEmpty()) encode.removeAll(QStringLiteral("-vn"));
  args << cover << encode;
  // The track's channels and rate as the encoder takes them (WMA refuses 5.1 and 96 kHz).
  const auto track = input.mediaInformation.audioStreams.find(own.trackNo);
  // Both arguments are derived from the probed track, so a track the probe did not list gets
  // neither. An unknown channel count is passed on as 0.
  if (track != input.mediaInformation.audioStreams.end() && encoders().find(chosen)) {
    args << AudioEncoderRules::channelArguments(chosen, static_cast<int>(track->second.channels.value_or(0)));
    args << AudioEncoderRules::sampleRateArguments(chosen, track->second.sample_rate.toInt());
  }
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

// An unlisted format yields an empty list, without even "-vn", and ffmpeg then picks the encoder
// from the output's extension.
QStringList AudioExtractorTasks::_getAudioEncodeArgs(const QString& format) {
  const QString* encoder = encoders().find(format);
  if (!encoder) return {};
  QStringList args{QStringLiteral("-vn"), QStringLiteral("-acodec"), *encoder};
  // ffmpeg's DTS encoder is marked experimental and refuses to run without this.
  if (format == QLatin1String("dts")) args << QStringLiteral("-strict") << QStringLiteral("-2");
  return args;
}

// The index is the position in the map's order, not the map's key: a track tagged "eng" followed
// by an untagged one gives 0 "eng" and 1 "unknown".
QList<QVariantMap> AudioExtractorTasks::audioTracks(const MediaInformation& info) {
  QList<QVariantMap> tracks;
  int position = 0;
  for (const auto& [key, stream] : info.audioStreams) {
    QString name = QStringLiteral("unknown");
    if (stream.tags.is_object()) {
      const auto language = stream.tags.find("language");
      // The type is checked because get<std::string>() throws on a value that is not a string;
      // such a tag leaves the name "unknown".
      if (language != stream.tags.end() && language->is_string()) {
        name = QString::fromStdString(language->get<std::string>());
      }
    }
    tracks << QVariantMap{{QStringLiteral("index"), position}, {QStringLiteral("name"), name}};
    ++position;
  }
  return tracks;
}
