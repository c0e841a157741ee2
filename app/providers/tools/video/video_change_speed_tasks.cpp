/*
 * Plays a video faster or slower by rewriting its picture times and changing the tempo of its
 * sound in one ffmpeg filter graph. A speed label is the key to everything: `speedOf` finds its
 * table row, `factorOf` its number, and `expectedDuration` the length that results. `plan` checks
 * the label early and returns a closure that builds the command and the record when the output
 * path is known. `_getChangeSpeed` assembles the command around the graph, maps and metadata from
 * `_getSpeedArgs`, whose labels and stream order must stay in step.
 */
#include "providers/tools/video/video_change_speed_tasks.h"

#include <utility>

#include "models/output_file.h"
#include "providers/queue_refused.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/helpers.h"
#include "utils/value_tables.h"
#include "worker/run_task_args.h"

namespace {

// In each row the atempo factors multiply to the label's factor and the multiplier is its
// reciprocal, or picture and sound would drift apart: "3x" has 2.0 * 1.5 = 3 and 1/3. The table is
// a function-local static, so the references `speedOf` hands out stay valid while the program
// runs.
const ValueTable<VideoChangeSpeedTasks::Speed>& speedTable() {
  static const ValueTable<VideoChangeSpeedTasks::Speed> table{
      {"0.25x", {"4.0", {"0.5", "0.5"}}},
      {"0.5x", {"2.0", {"0.5"}}},
      {"0.75x", {"1.3333333333333333", {"0.75"}}},
      {"1x", {"1.0", {"1.0"}}},
      {"1.25x", {"0.8", {"1.25"}}},
      {"1.5x", {"0.6666666666666666", {"1.5"}}},
      {"1.75x", {"0.5714285714285714", {"1.75"}}},
      {"2x", {"0.5", {"2.0"}}},
      {"3x", {"0.3333333333333333", {"2.0", "1.5"}}},
      {"4x", {"0.25", {"2.0", "2.0"}}},
  };
  return table;
}

// The speed has to be a label from the table, since `plan` looks it up for each file without a
// speed of its own.
ChangeSpeedOptions changeSpeedDefaults() {
  ChangeSpeedOptions options;
  options.speed = QStringLiteral("1x");
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  return options;
}

}  // namespace

VideoChangeSpeedTasks::VideoChangeSpeedTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, changeSpeedDefaults()) {}

ChangeSpeedOptions VideoChangeSpeedTasks::resolve(const InputVideo& input) const {
  const ChangeSpeedOptions& own = input.changeSpeedOptions;
  ChangeSpeedOptions resolved;
  resolved.speed = own.speed.value_or(*defaults.speed);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  // The trim is taken from the file alone; unset ends stay unset.
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

QStringList VideoChangeSpeedTasks::speedLabels() { return speedTable().keys(); }

const VideoChangeSpeedTasks::Speed& VideoChangeSpeedTasks::speedOf(const QString& label) {
  const Speed* row = speedTable().find(label);
  if (!row) throw QueueRefused(QStringLiteral("Unsupported speed: ") + label);
  return *row;
}

double VideoChangeSpeedTasks::factorOf(const QString& label) {
  // Called only for its exception: without it, text that is no number would read as 0 and become a
  // divisor in `expectedDuration`.
  speedOf(label);
  QString number = label;
  return number.remove(QLatin1Char('x')).toDouble();
}

std::chrono::microseconds VideoChangeSpeedTasks::expectedDuration(const InputVideo& input, const QString& label) {
  const ChangeSpeedOptions& own = input.changeSpeedOptions;
  // The trim is in source time and is measured before the division: 10 s to 30 s is 20 s of
  // source, which becomes 10 s at "2x" and 40 s at "0.5x".
  const auto length = QueueBatch::expectedDuration(input.mediaInformation, own.start, own.end);
  return calculateSpeedyDuration(length, factorOf(label));
}

PlannedTask VideoChangeSpeedTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const ChangeSpeedOptions resolved = resolve(*input);
  // The command takes the file's own label or this copy, by the same rule as `resolve`, so the
  // duration computed from the resolved speed fits the command.
  const QString toolSpeed = *defaults.speed;
  // A label outside the table fails here, before anything is queued.
  speedOf(*resolved.speed);
  return {input->path, *resolved.outputPath, {}, [input, resolved, toolSpeed](QueueBatch& batch, const QString& out) {
            const QStringList args = _getChangeSpeed(*input, out, toolSpeed);
            const auto duration = expectedDuration(*input, *resolved.speed);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.changeSpeedOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

QStringList VideoChangeSpeedTasks::_getChangeSpeed(const InputVideo& input, const QString& outputPath,
                                                   const QString& speed) {
  const ChangeSpeedOptions& own = input.changeSpeedOptions;
  const QString label = own.speed.value_or(speed);
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  const MediaInformation& info = input.mediaInformation;
  const QStringList videoCodec = filteredVideoCodec(extension);
  const QString encoder = filteredVideoEncoder(extension);

  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  // The graph and its maps are output options, so they follow "-i" and come before the output
  // path.
  args << _getSpeedArgs(label, info, encoder, extension);
  args << videoCodec << VideoToolFrame::playablePixelFormat(info, encoder) << VideoToolFrame::seekableKeyframes();
  if (info.hasAudio()) args << VideoToolFrame::audioCodecArguments(info, extension);
  // Subtitles are not re-timed with the picture: past 1x they would show at the wrong times,
  // so they are carried over only at 1x.
  if (label == QLatin1String("1x")) args << getSubtitleCodecArgs(info.subtitleStreams, extension);
  args << VideoToolFrame::keepFrameTimes(extension);
  // "-t" counts output time, after the speed change, so the trimmed length is scaled first. For 20
  // s of source at "0.5x" the limit is 40 s; an unscaled 20 s would cut off half. Without an end,
  // the run goes on to the end of the input.
  if (own.end) {
    args << QStringLiteral("-t")
         << VideoToolFrame::trimLengthText(std::chrono::microseconds(0), expectedDuration(input, label));
  }
  args << outputPath;
  return args;
}

QStringList VideoChangeSpeedTasks::_getSpeedArgs(const QString& speed, const MediaInformation& info,
                                                 const QString& encoder, const QString& extension) {
  // An unknown label throws here, before any argument is built.
  const Speed& row = speedOf(speed);
  const int audioCount = info.audioCount();
  // Fields are woven before the times change: the step reads each frame's field order.
  const QString video = QStringLiteral("[0:v]") +
                        VideoToolFrame::filterChain({VideoToolFrame::sourcePictureFilter(info, encoder),
                                                     QStringLiteral("setpts=PTS*") + row.multiplier,
                                                     VideoToolFrame::evenSizeFilter(info, encoder)}) +
                        QStringLiteral("[v]");

  // One chain serves all audio streams. It is never empty, as each table row has at least one
  // atempo factor.
  QStringList tempo;
  for (const QString& factor : row.atempo) tempo << QStringLiteral("atempo=") + factor;
  // atempo starts its output where its input started: sound that starts after the picture (2 s
  // in) would stay there while the picture's times are scaled. Its start is scaled as they are.
  if (row.multiplier != QLatin1String("1.0")) {
    // STARTPTS is the stream's first time: sound that starts at 2 s gets 0 + 2 * 0.5 = 1 s at
    // "2x". The test above compares text, so the "1x" row has to keep its multiplier written as
    // "1.0".
    tempo << QStringLiteral("asetpts=PTS-STARTPTS+STARTPTS*") + row.multiplier;
  }
  // The output's rate is the input's divided by the setpts multiplier.
  const double multiplier = row.multiplier.toDouble();
  // At "2x" a 25 fps source gives 25 / 0.5 = 50 frames per second, the rate the sound is to be
  // aligned to.
  const double outputRate = multiplier > 0 ? VideoToolFrame::constantFrameRate(info) / multiplier : 0;
  // The alignment joins this chain because ffmpeg does not accept a separate audio filter option
  // for a stream that comes out of a complex graph.
  if (const QString align = VideoToolFrame::alignedSoundFilter(info, extension, outputRate); !align.isEmpty()) {
    tempo << align;
  }
  // The chains are joined by ";" with none after the last: ffmpeg reads a trailing ";" as an
  // empty filter and refuses the graph.
  QStringList chains{video};
  for (int i = 0; i < audioCount; ++i) {
    // Each audio stream gets its own input and output label. The first at "2x" reads
    // "[0:a:0]atempo=2.0,asetpts=PTS-STARTPTS+STARTPTS*0.5[a0]", followed by the alignment step if
    // there is one.
    chains << QStringLiteral("[0:a:%1]").arg(i) + tempo.join(QLatin1Char(',')) + QStringLiteral("[a%1]").arg(i);
  }

  QStringList args{QStringLiteral("-filter_complex"), chains.join(QLatin1Char(';')), QStringLiteral("-map"),
                   QStringLiteral("[v]")};
  if (audioCount > 0) {
    // Each label made above is mapped exactly once and in the same order, so output audio stream i
    // comes from input audio stream i.
    for (int i = 0; i < audioCount; ++i) args << QStringLiteral("-map") << QStringLiteral("[a%1]").arg(i);
  } else {
    args << QStringLiteral("-an");
  }
  // Streams that leave a complex graph have no source stream for ffmpeg to copy tags from, so
  // metadata such as the language is mapped by hand.
  args << QStringLiteral("-map_metadata") << QStringLiteral("0") << QStringLiteral("-map_metadata:s:v")
       << QStringLiteral("0:s:v");
  for (int i = 0; i < audioCount; ++i) {
    // The same index on both sides is right only because the audio maps keep the input's order;
    // reordering them would put tags on the wrong streams.
    args << QStringLiteral("-map_metadata:s:a:%1").arg(i) << QStringLiteral("0:s:a:%1").arg(i);
  }
  return args;
}
