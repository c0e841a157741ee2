/*
 * Builds one queued ffmpeg run for each input. The plan settles the options first and leaves the
 * arguments to a callback, because the encoder depends on the extension of the output path and
 * that path is known only when the callback runs. From there the path picks VP9 or H.264, the
 * input's bitrate gives the ceiling, and the finished arguments go into the batch with a record of
 * the options used.
 */
#include "providers/tools/video/video_compressor_tasks.h"

#include <stdexcept>
#include <utility>

#include <QStringList>

#include "models/output_file.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "worker/run_task_args.h"

namespace {

// `resolve` dereferences these four fields even when the file has its own value, since the
// argument of `value_or` is evaluated first. Each of them therefore has to hold a value; the trim
// is left unset on purpose, as it has no tool-wide setting.
CompressorOptions compressorDefaults() {
  CompressorOptions options;
  options.deleteOriginalFile = false;
  options.formatConvertTo = QStringLiteral("copy");  // "copy" keeps the input's container
  options.outputPath = QStringLiteral("Same as input");
  options.crf = QStringLiteral("23");
  return options;
}

}  // namespace

VideoCompressorTasks::VideoCompressorTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, compressorDefaults()) {}

CompressorOptions VideoCompressorTasks::resolve(const InputVideo& input) const {
  const CompressorOptions& own = input.compressorOptions;
  CompressorOptions resolved;
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.formatConvertTo = own.formatConvertTo.value_or(*defaults.formatConvertTo);
  resolved.crf = own.crf.value_or(*defaults.crf);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  // The trim comes from the file alone, so an unset start or end stays unset in the result.
  resolved.start = own.start;
  resolved.end = own.end;
  // Falls back to a fixed 80 instead of a field of `defaults`, so that field may stay empty.
  resolved.percentage = own.percentage.value_or(80);
  return resolved;
}

// The callback captures the resolved options and the tool-wide rate factor by value, so a later
// change to `defaults` does not reach a task already planned. The input is held by shared pointer
// and stays alive until the callback is gone.
PlannedTask VideoCompressorTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const CompressorOptions resolved = resolve(*input);
  OutputPathOptions naming;
  naming.selectedFormat = namingFormat(*resolved.formatConvertTo, input->mediaInformation);
  const QString quality = *defaults.crf;
  return {input->path, *resolved.outputPath, naming, [input, resolved, quality](QueueBatch& batch, const QString& out) {
            const QStringList args =
                _getCommand(*input, out, quality, bitrateCeiling(input->mediaInformation), isWebmOutput(out));
            // The length after trimming, not that of the whole file, because that is how much the
            // run will write.
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.compressorOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

// ffmpeg applies options to the next file named, so the order matters: input trim, "-i", then
// everything for the output, with the output path last.
QStringList VideoCompressorTasks::_getCommand(const InputVideo& input, const QString& outputPath,
                                              const QString& quality, qint64 maxRateK, bool webm) {
  const CompressorOptions& own = input.compressorOptions;
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  const bool hasAudio = input.mediaInformation.hasAudio();
  const QString rate = QString::number(maxRateK) + QLatin1Char('k');
  // The buffer holds two seconds at the ceiling: a ceiling of 4500 gives "4500k" and "9000k". x264
  // ignores "-maxrate" when no buffer size comes with it.
  const QString buffer = QString::number(2 * maxRateK) + QLatin1Char('k');
  const QStringList subtitles = getSubtitleCodecArgs(input.mediaInformation.subtitleStreams, extension);

  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  if (webm) {
    args << QStringLiteral("-c:v") << QStringLiteral("libvpx-vp9");
  } else {
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("fast");
  }
  args << QStringLiteral("-crf") << own.crf.value_or(quality);
  if (webm) {
    // For libvpx-vp9 a rate factor together with "-b:v" means constrained quality, with the
    // bitrate as the upper bound. The H.264 branch needs no "-b:v": there the rate factor leads
    // and "-maxrate" caps it.
    args << QStringLiteral("-b:v") << rate << QStringLiteral("-maxrate") << rate << QStringLiteral("-bufsize")
         << buffer;
    if (hasAudio) args << QStringLiteral("-c:a") << QStringLiteral("libvorbis");
    args << subtitles;
    args << QStringLiteral("-cpu-used") << QStringLiteral("4");
  } else {
    args << QStringLiteral("-maxrate") << rate << QStringLiteral("-bufsize") << buffer;
    if (hasAudio) {
      args << VideoToolFrame::audioCodecArguments(input.mediaInformation, extension)
           << VideoToolFrame::alignedSoundArguments(input.mediaInformation, extension,
                                                    VideoToolFrame::constantFrameRate(input.mediaInformation));
    }
    args << subtitles;
  }
  const QString encoder = webm ? QStringLiteral("libvpx-vp9") : QStringLiteral("libx264");
  const QString even = VideoToolFrame::evenSizeFilter(input.mediaInformation, encoder);
  // The output is 8-bit ("-pix_fmt yuv420p" below) whatever the encoder.
  const QString picture = VideoToolFrame::filterChain(
      {VideoToolFrame::sourcePictureFilter(input.mediaInformation, encoder, QStringLiteral("yuv420p")), even});
  // Both filters go into one chain because ffmpeg uses a single "-vf" per stream, and a second one
  // would replace the first.
  if (!picture.isEmpty()) args << QStringLiteral("-vf") << picture;
  args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-map") << QStringLiteral("0:v");
  // An explicit "-map" switches off ffmpeg's own stream choice, so sound has to be mapped too.
  // Mapping "0:a" on an input without sound would stop the run, hence the condition.
  if (hasAudio) args << QStringLiteral("-map") << QStringLiteral("0:a");
  args << VideoToolFrame::seekableKeyframes();
  args << VideoToolFrame::keepFrameTimes(extension);
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

qint64 VideoCompressorTasks::bitrateCeiling(const MediaInformation& info) {
  const qint64 bitsPerSecond = info.bitrate().value_or(1500);
  // Multiplies before dividing by 100, as 90 / 100 alone is 0 in whole numbers. An input of
  // 5000000 bit/s gives 5000, then 4500; an unknown bitrate gives 1, then 0, and ends at the floor
  // of 500.
  const qint64 ceiling = bitsPerSecond / 1000 * 90 / 100;
  return ceiling < 500 ? 500 : ceiling;
}

QString VideoCompressorTasks::namingFormat(const QString& format, const MediaInformation& info) {
  // Kept, these would hold H.264 where few players look for it: WMV's ASF, and the MPEG program
  // stream of .mpg and .mpeg (whose players expect MPEG-1 or MPEG-2 and find no picture).
  static const QStringList moved{QStringLiteral("wmv"), QStringLiteral("mpg"), QStringLiteral("mpeg")};
  // Only "copy" is redirected: clip.wmv kept as it is yields "mp4", while a format chosen by name
  // passes through unchanged.
  if (format == QLatin1String("copy") && moved.contains(info.fileExtension())) return QStringLiteral("mp4");
  return format;
}

bool VideoCompressorTasks::isWebmOutput(const QString& outputPath) {
  // Case-blind: a "clip.WEBM" kept as it is must still get VP9, which is all WebM can hold.
  return VideoToolFrame::outputExtension(outputPath) == QLatin1String("webm");
}
