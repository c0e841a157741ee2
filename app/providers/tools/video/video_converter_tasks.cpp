/*
 * Turns each input into one ffmpeg run that changes its container, video encoder and, if asked,
 * its height. Options are resolved when the task is planned, and the arguments are built once the
 * output path is known, since sound, subtitles and timing follow its extension. Two free functions
 * translate the codec key and the height preset into arguments, and the command builder picks
 * these apart to combine their filter with its own. The list of codecs per format comes from the
 * shared table, less the pairs that cannot be written.
 */
#include "providers/tools/video/video_converter_tasks.h"

#include <stdexcept>
#include <utility>

#include "models/output_file.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/value_tables.h"
#include "worker/run_task_args.h"

namespace {

// Pairs the table offers that this ffmpeg refuses to write ("codec not currently supported in
// container", or the FLV muxer refusing the codec): every such task would fail.
bool cannotWrite(const QString& format, const QString& codec) {
  // Both comparisons are exact, so the codec must be spelt as the table's `row.value`; unlike
  // `getCodecArgument`, nothing is lower-cased here.
  return (format == QLatin1String("mp4") && codec == QLatin1String("vp8")) ||
         (format == QLatin1String("flv") && codec == QLatin1String("mpeg4"));
}

}  // namespace

namespace {

// `resolve` reads all five of these through `*defaults`, even for a file that sets its own, so
// none may be left empty. Start and end have no default because a trim belongs to one file.
ConverterOptions converterDefaults() {
  ConverterOptions options;
  options.formatConvertTo = QStringLiteral("mp4");  // a container of videoFormatValues other than "copy"
  options.videoCodec = QStringLiteral("H264");  // codec key, compared without regard to case
  options.deleteOriginalFile = false;
  options.outputPath = QStringLiteral("Same as input");
  options.quality = QStringLiteral("copy");  // "copy" or "2160p" ... "240p"
  return options;
}

}  // namespace

VideoConverterTasks::VideoConverterTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, converterDefaults()) {}

ConverterOptions VideoConverterTasks::resolve(const InputVideo& input) const {
  const ConverterOptions& own = input.converterOptions;
  ConverterOptions resolved;
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.formatConvertTo = own.formatConvertTo.value_or(*defaults.formatConvertTo);
  resolved.videoCodec = own.videoCodec.value_or(*defaults.videoCodec);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.quality = own.quality.value_or(*defaults.quality);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

// The resolved options are captured by value, so the format used for the output name and the codec
// used in the command come from the same moment even if `defaults` changes in between.
PlannedTask VideoConverterTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const ConverterOptions resolved = resolve(*input);
  OutputPathOptions naming;
  naming.selectedFormat = *resolved.formatConvertTo;
  return {input->path, *resolved.outputPath, naming, [input, resolved](QueueBatch& batch, const QString& out) {
            const QStringList args = _getConvertCommand(*input, out, *resolved.quality, *resolved.videoCodec);
            // Counts only the trimmed part, so the expected length matches what the command
            // writes.
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.converterOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

// Options before "-i" act on the input and those after it on the output, so the two halves of the
// trim sit at opposite ends and the output path comes last.
QStringList VideoConverterTasks::_getConvertCommand(const InputVideo& input, const QString& outputPath,
                                                    const QString& resolution, const QString& codec) {
  const ConverterOptions& own = input.converterOptions;
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  const bool hasAudio = input.mediaInformation.hasAudio();

  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  // Takes the first video stream only, which leaves out further ones such as embedded cover art.
  // The codec arguments address that same single stream with "-c:v:0".
  args << QStringLiteral("-map") << QStringLiteral("0:v:0");
  // FLV holds one audio track (ffmpeg refuses a second): the first one is kept, as FLV's
  // subtitles are left out below.
  if (hasAudio) {
    args << QStringLiteral("-map")
         << (extension == QLatin1String("flv") ? QStringLiteral("0:a:0") : QStringLiteral("0:a"));
  }
  const QStringList encoding = getCodecArgument(codec);
  // Relies on `getCodecArgument` placing the encoder name second: "H265" gives "libx265" here, and
  // an unknown key gives "copy". The filter, pixel format and keyframe steps below depend on this
  // name.
  const QString encoder = encoding.value(1);
  args << encoding;
  // Holds "-vf" and the scale text, or nothing. Only the text at index 1 is used later, so that it
  // can share one "-vf" with the source filter. An unknown preset ends up like "copy", with the
  // input's size merely made even.
  const QStringList scale = resolution != QLatin1String("copy") ? getResolutionArgument(resolution) : QStringList();
  // The presets' sizes are even already.
  const QString size =
      scale.isEmpty() ? VideoToolFrame::evenSizeFilter(input.mediaInformation, encoder) : scale.value(1);
  // A copied stream keeps its fields, flags and range; only a re-encoded one is changed.
  const bool copied = encoder == QLatin1String("copy");
  const QString source = copied ? QString() : VideoToolFrame::sourcePictureFilter(input.mediaInformation, encoder);
  // The source filter stands before the size filter because interlaced fields must be dealt with
  // before scaling blends their lines.
  if (const QString picture = VideoToolFrame::filterChain({source, size}); !picture.isEmpty()) {
    args << QStringLiteral("-vf") << picture;
  }
  args << VideoToolFrame::playablePixelFormat(input.mediaInformation, encoder);
  // Keyframes are placed by an encoder; a copied stream keeps the ones it has.
  if (!copied) args << VideoToolFrame::seekableKeyframes();
  if (hasAudio) {
    args << VideoToolFrame::audioCodecArguments(input.mediaInformation, extension)
         << VideoToolFrame::alignedSoundArguments(input.mediaInformation, extension,
                                                  VideoToolFrame::constantFrameRate(input.mediaInformation));
  }
  args << getSubtitleCodecArgs(input.mediaInformation.subtitleStreams, extension);
  args << VideoToolFrame::keepFrameTimes(extension);
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

// Asks two questions of each row: whether the table lists the format, and whether ffmpeg can write
// the pair. A format that no row lists gives an empty list.
QStringList VideoConverterTasks::codecsForFormat(const QString& format) {
  QStringList codecs;
  for (const auto& [key, row] : videoCodecValues()) {
    if (row.supportedFormats.contains(format) && !cannotWrite(format, row.value)) codecs << row.value;
  }
  return codecs;
}

// The encoder name must stay at index 1, where `_getConvertCommand` looks for it; extra settings
// go after it.
QStringList getCodecArgument(const QString& codec) {
  const QString key = codec.toLower();
  const QString v = QStringLiteral("-c:v:0");
  if (key == QLatin1String("h264")) return {v, QStringLiteral("libx264")};
  if (key == QLatin1String("h265")) return {v, QStringLiteral("libx265")};
  if (key == QLatin1String("vp8")) return {v, QStringLiteral("libvpx")};
  if (key == QLatin1String("vp9")) return {v, QStringLiteral("libvpx-vp9")};
  if (key == QLatin1String("av1")) return {v, QStringLiteral("libaom-av1")};
  // A fixed quality scale, where lower is better. Without it this encoder would fall back to
  // ffmpeg's low default bitrate, whatever the picture size.
  if (key == QLatin1String("mpeg4")) return {v, QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5")};
  if (key == QLatin1String("mpeg2")) {
    return {v, QStringLiteral("mpeg2video"), QStringLiteral("-q:v"), QStringLiteral("5")};
  }
  if (key == QLatin1String("prores")) {
    // Profile 3 is the HQ profile of prores_ks.
    return {v, QStringLiteral("prores_ks"), QStringLiteral("-profile:v"), QStringLiteral("3")};
  }
  return {v, QStringLiteral("copy")};
}

QStringList getResolutionArgument(const QString& preset) {
  static const QStringList presets = {QStringLiteral("2160p"), QStringLiteral("1440p"), QStringLiteral("1080p"),
                                      QStringLiteral("720p"),  QStringLiteral("480p"),  QStringLiteral("360p"),
                                      QStringLiteral("240p")};
  // Accepts only listed presets, so the text cut below is sure to be a number followed by "p".
  if (!presets.contains(preset)) return {};
  const QString lines = preset.chopped(1);
  // The preset sets the height and the width follows, halved, cut and doubled to make it even. For
  // "720p", 1920 x 1080 becomes 1280 x 720, and an upright 1080 x 1920 gives 405, then 404 x 720.
  return {QStringLiteral("-vf"), QStringLiteral("scale=trunc(iw*%1/ih/2)*2:%1").arg(lines)};
}
