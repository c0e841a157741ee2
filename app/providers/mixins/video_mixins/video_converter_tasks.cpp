/*
 * Builds and queues the ffmpeg runs that write inputs into another container and codec.
 * vcAddToQueue takes the inputs in turn: _resolve settles the options, the batch supplies an
 * output path, and _addTask pairs the arguments from _getConvertCommand with an output record. The
 * tasks gather in one QueueBatch, which is committed once after the loop. The free functions at
 * the end turn codec keys and height presets into ffmpeg arguments and use no state of the class.
 */
#include "providers/mixins/video_mixins/video_converter_tasks.h"

#include <stdexcept>
#include <utility>

#include <QPointer>

#include "arun_tasks/run_task_args.h"
#include "models/output_file.h"
#include "providers/mixins/queue_batch.h"
#include "providers/mixins/video_mixins/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/value_tables.h"

namespace {

// Pairs the table offers that this ffmpeg refuses to write ("codec not currently supported in
// container", or the FLV muxer refusing the codec): every such task would fail.
bool cannotWrite(const QString& format, const QString& codec) {
  return (format == QLatin1String("mp4") && codec == QLatin1String("vp8")) ||
         (format == QLatin1String("flv") && codec == QLatin1String("mpeg4"));
}

}  // namespace

VideoConverterTasks::VideoConverterTasks() {
  // A stand-in mixed in ahead of TaskProvider (as the state holder's own tests do) keeps the slot.
  if (!hasQueueOperation(TaskFrom::videoConverter)) {
    registerVideoQueue(TaskFrom::videoConverter, [this](InputVideoList inputs) { return vcAddToQueue(std::move(inputs)); });
  }
  registerOutputFolder(vcOutputPath, QStringLiteral("Same as input"));
}

QCoro::Task<void> VideoConverterTasks::vcAddToQueue(InputVideoList inputs) {
  // Goes null if this object is destroyed while the coroutine is suspended; it has to be taken
  // before the first co_await.
  const QPointer<TaskProviderBase> self(this);
  QueueBatch batch(*this, TaskFrom::videoConverter);
  for (const auto& input : inputs) {
    const ConverterOptions resolved = _resolve(*input);
    QCoro::Task<QString> pathTask =
        batch.outputPath(input->path, *resolved.outputPath, _namingOptions(*resolved.formatConvertTo));
    const QString out = co_await std::move(pathTask);
    // Checked before _addTask runs again on this object. The throw also skips the commit below, so
    // the tasks gathered so far are not committed.
    if (!self || self->isDisposed()) throw std::runtime_error("The state holder was disposed while a batch was queued");
    _addTask(batch, input, resolved, out);
  }
  QCoro::Task<void> commitTask = batch.commit();
  co_await std::move(commitTask);
}

// Fills each option that the queueing code dereferences without a test: a file with no format of
// its own under vcFormat "mp4" resolves to "mp4". Start and end may stay empty, as the tool has no
// trim of its own.
ConverterOptions VideoConverterTasks::_resolve(const InputVideo& input) const {
  const ConverterOptions& own = input.converterOptions;
  ConverterOptions resolved;
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(vcDeleteOriginalFile);
  resolved.formatConvertTo = own.formatConvertTo.value_or(vcFormat);
  resolved.videoCodec = own.videoCodec.value_or(vcCodec);
  resolved.outputPath = own.outputPath.value_or(vcOutputPath);
  resolved.quality = own.quality.value_or(vcResolution);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

OutputPathOptions VideoConverterTasks::_namingOptions(const QString& format) {
  OutputPathOptions naming;
  naming.selectedFormat = format;
  return naming;
}

// Kept out of the coroutine: GCC 12 mishandles some temporaries in coroutine frames.
void VideoConverterTasks::_addTask(QueueBatch& batch, const std::shared_ptr<InputVideo>& input,
                                   const ConverterOptions& resolved, const QString& out) {
  const QStringList args = _getConvertCommand(*input, out, *resolved.quality, *resolved.videoCodec);
  const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
  OutputFile record(TaskFrom::videoConverter, input->mediaInformation, input->path, OutputStatus::inQueue);
  record.outputPath = out;
  record.thumbnailPath = input->thumbnailPath;
  // The record keeps the settled values, so a later change of the tool-wide fields does not alter
  // what it says about this task.
  record.converterOptions = resolved;
  batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path}, *resolved.deleteOriginalFile,
            {input->id});
}

// The order matters, since ffmpeg applies options to the next file named: the input trim stands
// before -i, the codec and filter options stand after it, and the output path comes last.
QStringList VideoConverterTasks::_getConvertCommand(const InputVideo& input, const QString& outputPath,
                                                    const QString& resolution, const QString& codec) {
  const ConverterOptions& own = input.converterOptions;
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  const bool hasAudio = input.mediaInformation.hasAudio();

  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  // An explicit -map turns off ffmpeg's own choice of streams, so audio has to be mapped as well.
  // Mapping 0:a on an input without audio would make ffmpeg fail, hence the hasAudio test.
  args << QStringLiteral("-map") << QStringLiteral("0:v:0");
  if (hasAudio) args << QStringLiteral("-map") << QStringLiteral("0:a");
  args << getCodecArgument(codec);
  if (resolution != QLatin1String("copy")) args << getResolutionArgument(resolution);
  if (hasAudio) args << getAudioCodec(extension);
  args << getSubtitleCodecArgs(input.mediaInformation.subtitleStreams, extension);
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

// A format that no row lists gives an empty list.
QStringList VideoConverterTasks::codecsForFormat(const QString& format) {
  QStringList codecs;
  for (const auto& [key, row] : videoCodecValues()) {
    if (row.supportedFormats.contains(format) && !cannotWrite(format, row.value)) codecs << row.value;
  }
  return codecs;
}

QStringList getCodecArgument(const QString& codec) {
  // "H264" becomes "h264" here and so selects libx264.
  const QString key = codec.toLower();
  const QString v = QStringLiteral("-c:v:0");
  if (key == QLatin1String("h264")) return {v, QStringLiteral("libx264")};
  if (key == QLatin1String("h265")) return {v, QStringLiteral("libx265")};
  if (key == QLatin1String("vp8")) return {v, QStringLiteral("libvpx")};
  if (key == QLatin1String("vp9")) return {v, QStringLiteral("libvpx-vp9")};
  if (key == QLatin1String("av1")) return {v, QStringLiteral("libaom-av1")};
  if (key == QLatin1String("mpeg4")) return {v, QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5")};
  if (key == QLatin1String("mpeg2")) {
    return {v, QStringLiteral("mpeg2video"), QStringLiteral("-q:v"), QStringLiteral("5")};
  }
  if (key == QLatin1String("prores")) {
    return {v, QStringLiteral("prores_ks"), QStringLiteral("-profile:v"), QStringLiteral("3")};
  }
  // Reached by "copy" as well as by keys not listed above.
  return {v, QStringLiteral("copy")};
}

QStringList getResolutionArgument(const QString& preset) {
  static const QStringList presets = {QStringLiteral("2160p"), QStringLiteral("1440p"), QStringLiteral("1080p"),
                                      QStringLiteral("720p"),  QStringLiteral("480p"),  QStringLiteral("360p"),
                                      QStringLiteral("240p")};
  // Past this test the preset is digits and a final "p", so dropping one character leaves the
  // height.
  if (!presets.contains(preset)) return {};
  const QString lines = preset.chopped(1);
  // arg() fills both places of %1. A 1280x720 input at "480p" gives 1280*480/720 = 853.3, halved
  // and truncated to 426, doubled to a width of 852; H.264 and H.265 in 4:2:0 need even sizes.
  return {QStringLiteral("-vf"), QStringLiteral("scale=trunc(iw*%1/ih/2)*2:%1").arg(lines)};
}
