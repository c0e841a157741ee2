/*
 * Turns an audio input into an MP4 video of its waveform, drawn as a line or bent into a circle,
 * over a plain colour or a picture. plan merges the input's options with the tool's defaults,
 * fixes the frame size and returns a closure; when run, it has _getFFmpegCommand check the
 * options, pack them into a WaveJob and pick one of four argument builders. Each builder joins a
 * filter graph with the argument list for its kind of background. The graphs name their inputs by
 * number, so the audio must be input 0 and the background input 1. Options that cannot be drawn
 * end in a QueueRefused before a task is added.
 */
#include "providers/tools/audio/audio_waveform_tasks.h"

#include <utility>

#include <QFileInfo>
#include <QLocale>

#include "models/output_file.h"
#include "providers/queue_refused.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/audio/waveform_size_rules.h"
#include "providers/tools/queue_batch.h"
#include "utils/codec_helpers.h"
#include "utils/helpers.h"
#include "utils/task_helper/media_information.h"
#include "utils/value_tables.h"
#include "worker/run_task_args.h"

namespace {

// resolve dereferences these defaults even for fields an input sets itself, because the argument
// of value_or is evaluated either way; emptying one of the fields it reads would break every
// input. Only the background picture may stay unset.
AudioWaveformOptions waveformDefaults() {
  AudioWaveformOptions options;
  options.width = 400;
  options.height = 400;
  options.waveFormColors = QStringLiteral("#ffffff");
  options.waveformMode = QStringLiteral("cline");  // a key of waveModes
  options.waveformType = QStringLiteral("circle");  // a key of waveType
  options.background = QStringLiteral("#007AFF");
  options.ratio = QStringLiteral("Auto");  // couples the size fields only
  options.useImageSize = false;
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFiles = false;
  return options;
}

// Only "#RRGGBB" reaches a graph: anything else could change the graph's meaning.
bool isColourText(const QString& text) { return text.startsWith(QLatin1Char('#')) && isPaddingColorText(text); }

QString fileName(const InputAudio& input) { return QFileInfo(input.path).fileName(); }

// The video is made as yuv420p, whose colour planes have half the width and height, so both sides
// must be even. The fraction is cut first, then an odd pixel: 401.9 becomes 401, then 400.
int evenSide(double side) {
  const int whole = static_cast<int>(side);
  return whole - whole % 2;
}

QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

QString scaleAndPad(int width, int height, QSize picture) {
  return getScaleAndPadFilter(width, height, picture.width(), picture.height());
}

// Fractions are cut, so a side below 1 becomes 0; _getFFmpegCommand refuses such a picture.
QSize waveformPictureSize(const ImageWithSize& picture) {
  return {static_cast<int>(picture.width), static_cast<int>(picture.height)};
}

// The circle: the polar mapping of every output pixel to a point of the waveform frame is the
// same for every frame, so it is computed once into two 16-bit maps that `remap` applies per
// frame. The waveform is first enlarged 4 times (bilinear) so that the nearest-point remap
// samples it as finely as a bilinear lookup would.
constexpr int kCircleScale = 4;

// Expects a colour and a mode that were already checked, as both are written into the graph as
// they are. The result ends in "[vout];", ready for the caller to append its overlay.
QString circleWaveAndMaps(int width, int height, const QString& colour, const QString& mode) {
  const QString w = QString::number(width);
  const QString h = QString::number(height);
  const QString s = QString::number(kCircleScale);
  // The angle around the centre picks the column. A full turn spans twice the width and is wrapped
  // by mod, so each half circle shows the whole wave once. At 400 by 400, pixel (300,200) has
  // angle 0, which gives 400 and wraps to column 0; pixel (200,100), a quarter turn on, gives 600
  // and wraps to column 200.
  const QString xm = QStringLiteral("clip(mod((2*%1/(2*PI))*(PI+atan2(0.5*%2-Y,X-%1/2)),%1),0,%1-2)").arg(w, h);
  // The distance from the centre picks the row: the centre reads the bottom of the wave frame and
  // a distance of half the height reads its top. At 400 by 400, a pixel 100 away from the centre
  // reads row 400 - 200 = 200. Points farther out than half the height are clipped to row 0.
  const QString ym = QStringLiteral("clip(%2-2*hypot(0.5*%2-Y,X-%1/2),0,%2-2)").arg(w, h);
  // For a scale of 4 this is 2: 1.5 leads to the middle of the enlarged block and 0.5 makes the
  // cut to a whole number round. The largest column at width 400 is 4 * 398 + 2 = 1594, still
  // inside the 1600 of the enlarged wave.
  const QString offset = QStringLiteral("(%1-1)/2+0.5").arg(s);
  // The map expressions stand in single quotes because their commas would otherwise end the
  // filter. The wave keeps an alpha plane up to the overlay so that the background shows around
  // it. All texts go in with one arg call, so none is searched for the place marks of another.
  return QStringLiteral(
             "[0:a]compand,showwaves=size=%1x%2:colors=%3:draw=full:mode=%4,format=rgba,format=yuva444p,"
             "scale=iw*%5:ih*%5:flags=bilinear[v];"
             "nullsrc=s=%1x%2:d=1:r=1,format=gray16le,geq=lum='%5*%6+%8'[xm];"
             "nullsrc=s=%1x%2:d=1:r=1,format=gray16le,geq=lum='%5*%7+%8'[ym];"
             "[v][xm][ym]remap=format=color[vout];")
      .arg(w, h, colour, mode, s, xm, ym, offset);
}

// Both ends are needed; with only one of them set the audio is read whole. The options must come
// directly before the audio's "-i" to act on that input and not on the background.
QStringList trimBefore(const AudioWaveformTasks::WaveJob& job) {
  if (!job.start || !job.end) return {};
  return {QStringLiteral("-ss"), AudioWaveformTasks::secondsText(*job.start), QStringLiteral("-to"),
          AudioWaveformTasks::secondsText(*job.end)};
}

// Limits the output to the length of the cut, as the background has no end that matches it. A trim
// from 5 s to 12.5 s gives "-ss 5.0 -to 12.5" before the input and "-t 7.5" here.
QStringList trimAfter(const AudioWaveformTasks::WaveJob& job) {
  if (!job.start || !job.end) return {};
  return {QStringLiteral("-t"), AudioWaveformTasks::secondsText(*job.end - *job.start)};
}

// The lavfi colour source is input 1 and runs without end, so the graph passed in has to stop with
// the wave. Its size is the job's, the same one the graph was built for.
QStringList colourArgs(const AudioWaveformTasks::WaveJob& job, const QString& background, const QString& graph) {
  QStringList args = trimBefore(job);
  args << QStringLiteral("-i") << job.audioPath;
  args << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-y");
  args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
       << QStringLiteral("color=c=%1:s=%2").arg(background, sizeText(job.size));
  args << QStringLiteral("-filter_complex") << graph;
  args << QStringLiteral("-map") << QStringLiteral("[outv]") << QStringLiteral("-map") << QStringLiteral("0:a");
  args << QStringLiteral("-c:v") << QStringLiteral("libx264");
  args << QStringLiteral("-c:a") << job.audioCodec;
  args << trimAfter(job);
  args << job.outputPath;
  return args;
}

// The picture is input 1 and a single frame; overlay goes on repeating it while the wave runs. The
// pixel format is set here because the picture graphs, unlike the colour ones, do not end in a
// format filter.
QStringList pictureArgs(const AudioWaveformTasks::WaveJob& job, const ImageWithSize& picture, const QString& graph) {
  QStringList args = trimBefore(job);
  args << QStringLiteral("-i") << job.audioPath;
  args << QStringLiteral("-i") << picture.path;
  args << QStringLiteral("-progress") << QStringLiteral("pipe:1") << QStringLiteral("-y");
  args << QStringLiteral("-filter_complex") << graph;
  args << QStringLiteral("-map") << QStringLiteral("[outv]") << QStringLiteral("-map") << QStringLiteral("0:a");
  args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
  args << QStringLiteral("-c:a") << job.audioCodec;
  args << trimAfter(job);
  args << job.outputPath;
  return args;
}

}  // namespace

AudioWaveformTasks::AudioWaveformTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, waveformDefaults()) {}

// Each field is the input's own value or else the tool's. The trim has no tool-wide counterpart
// and comes from the input alone, and the picture may be missing in both places.
AudioWaveformOptions AudioWaveformTasks::resolve(const InputAudio& input) const {
  const AudioWaveformOptions& own = input.audioWaveformOptions;
  AudioWaveformOptions resolved;
  resolved.width = own.width.value_or(*defaults.width);
  resolved.height = own.height.value_or(*defaults.height);
  resolved.waveFormColors = own.waveFormColors.value_or(*defaults.waveFormColors);
  resolved.waveformMode = own.waveformMode.value_or(*defaults.waveformMode);
  resolved.waveformType = own.waveformType.value_or(*defaults.waveformType);
  resolved.background = own.background.value_or(*defaults.background);
  resolved.backgroundImage = own.backgroundImage ? own.backgroundImage : defaults.backgroundImage;
  resolved.useImageSize = own.useImageSize.value_or(*defaults.useImageSize);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.deleteOriginalFiles = own.deleteOriginalFiles.value_or(*defaults.deleteOriginalFiles);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

// The picture's measured size replaces the typed one only when the flag is set and there is a
// picture. An unset side counts as 0, and a side of 1 is rounded down to 0, so both give nothing;
// 641 by 3 gives 640 by 2.
std::optional<QSize> AudioWaveformTasks::taskSize(const AudioWaveformOptions& resolved) {
  double width = resolved.width.value_or(0);
  double height = resolved.height.value_or(0);
  if (resolved.useImageSize.value_or(false) && resolved.backgroundImage) {
    const QSize picture = WaveformSizeRules::pictureSize(*resolved.backgroundImage);
    width = picture.width();
    height = picture.height();
  }
  const QSize size(evenSide(width), evenSide(height));
  if (size.width() < 2 || size.height() < 2) return std::nullopt;
  return size;
}

// A background text starting with "#" wins over a picture, even when one is set.
bool AudioWaveformTasks::hasPictureBackground(const AudioWaveformOptions& resolved) {
  return resolved.backgroundImage && !resolved.background.value_or(QString()).startsWith(QLatin1Char('#'));
}

// Time is cut to whole milliseconds and written with as few digits as it needs: 1234567
// microseconds become "1.234". A whole number gets ".0", so 5 seconds read "5.0".
QString AudioWaveformTasks::secondsText(std::chrono::microseconds time) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
  QString text = QString::number(static_cast<double>(millis) / 1000.0, 'f', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QString AudioWaveformTasks::audioCodecFor(const MediaInformation& info) {
  // What ffmpeg's MP4 muxer takes unchanged without "-strict"; anything else (PCM from WAV,
  // FLAC, Vorbis, WMA, MP3 below 16 kHz) is encoded.
  const AudioStream* audio = info.firstAudioStream();
  // The probed sample rate is text, and toInt makes 0 of anything unreadable. MP3 at 44100 Hz is
  // copied, at 11025 Hz it is encoded to AAC, as is an input without a known audio stream.
  return audio && AudioEncoderRules::mp4Carries(audio->codec_name, audio->sample_rate.toInt()) ? QStringLiteral("copy")
                                                                                              : QStringLiteral("aac");
}

// The wave takes the full width and half the height, and overlay centres it: in a 400 by 400 frame
// it is 200 high and starts at row 100. shortest=1 is what ends the video, as the colour source
// never does.
QString AudioWaveformTasks::lineColorGraph(int width, int height, const QString& colour, const QString& mode) {
  return QStringLiteral(
             "[0:a]compand,showwaves=size=%1x%2:colors=%3:draw=full:r=22:mode=%4[v];"
             "[1:v][v]overlay=(W-w)/2:(H-h)/2:shortest=1,format=yuv420p[outv]")
      .arg(width)
      .arg(height / 2)
      .arg(colour, mode);
}

// The picture is first brought to the frame size, so it sets the size of the video and the
// half-height wave is centred on it. There is no shortest=1 here: it would end the video with the
// picture's single frame.
QString AudioWaveformTasks::linePictureGraph(int width, int height, const QString& colour, const QString& mode,
                                             QSize picture) {
  return QStringLiteral(
             "[0:a]showwaves=size=%1x%2:colors=%3:draw=full:mode=%4[v];[1:v]%5[scaledimg];"
             "[scaledimg][v]overlay=(W-w)/2:(H-h)/2[outv]")
      .arg(width)
      .arg(height / 2)
      .arg(colour, mode, scaleAndPad(width, height, picture));
}

// The bent wave already has the size of the frame, so the overlay needs no position.
QString AudioWaveformTasks::circleColorGraph(int width, int height, const QString& colour, const QString& mode) {
  return circleWaveAndMaps(width, height, colour, mode) +
         QStringLiteral("[1:v][vout]overlay=format=auto:shortest=1,format=yuv420p[outv]");
}

QString AudioWaveformTasks::circlePictureGraph(int width, int height, const QString& colour, const QString& mode,
                                               QSize picture) {
  return circleWaveAndMaps(width, height, colour, mode) +
         QStringLiteral("[1:v]%1[scaledimg];[scaledimg][vout]overlay=(W-w)/2:(H-h)/2[outv]")
             .arg(scaleAndPad(width, height, picture));
}

QStringList AudioWaveformTasks::_getLineWaveArgsWithColor(const WaveJob& job, const QString& background) {
  return colourArgs(job, background, lineColorGraph(job.size.width(), job.size.height(), job.colour, job.mode));
}

QStringList AudioWaveformTasks::_getCircleWaveArgsWithColor(const WaveJob& job, const QString& background) {
  return colourArgs(job, background, circleColorGraph(job.size.width(), job.size.height(), job.colour, job.mode));
}

QStringList AudioWaveformTasks::_getLineWavesArgsWithBg(const WaveJob& job, const ImageWithSize& picture) {
  return pictureArgs(
      job, picture,
      linePictureGraph(job.size.width(), job.size.height(), job.colour, job.mode, waveformPictureSize(picture)));
}

QStringList AudioWaveformTasks::_getCircleWavesArgsWithBg(const WaveJob& job, const ImageWithSize& picture) {
  return pictureArgs(
      job, picture,
      circlePictureGraph(job.size.width(), job.size.height(), job.colour, job.mode, waveformPictureSize(picture)));
}

// Colour, mode and background become part of the filter graph's text, so each is checked before a
// graph is built. A failed check throws with the file's name in the message, and no arguments are
// returned.
QStringList AudioWaveformTasks::_getFFmpegCommand(const InputAudio& input, const AudioWaveformOptions& resolved,
                                                  const QString& outputPath) {
  const std::optional<QSize> size = taskSize(resolved);
  if (!size) throw QueueRefused(QStringLiteral("The video size of %1 must be at least 2 by 2").arg(fileName(input)));
  const QString colour = resolved.waveFormColors.value_or(QString());
  if (!isColourText(colour)) {
    throw QueueRefused(QStringLiteral("The wave colour of %1 is not a colour").arg(fileName(input)));
  }
  const QString mode = resolved.waveformMode.value_or(QString());
  // Only a key of the mode table passes; an unset mode is looked up as empty text.
  if (!waveModes().contains(mode)) {
    throw QueueRefused(QStringLiteral("The wave mode of %1 is unknown").arg(fileName(input)));
  }
  // The values are matched to the fields of WaveJob by position, so their order here must follow
  // the struct's.
  WaveJob job{input.path,
              *size,
              colour,
              mode,
              audioCodecFor(input.mediaInformation),
              input.audioWaveformOptions.start,
              input.audioWaveformOptions.end,
              outputPath};
  // Any type other than "circle" is drawn as a line.
  const bool circle = resolved.waveformType.value_or(QString()) == QLatin1String("circle");
  if (hasPictureBackground(resolved)) {
    const ImageWithSize& picture = *resolved.backgroundImage;
    const QSize pictureFrame = waveformPictureSize(picture);
    if (pictureFrame.width() < 1 || pictureFrame.height() < 1) {
      throw QueueRefused(QStringLiteral("The background picture of %1 has no size").arg(fileName(input)));
    }
    return circle ? _getCircleWavesArgsWithBg(job, picture) : _getLineWavesArgsWithBg(job, picture);
  }
  // A background that names a picture nobody could measure is no colour either: it is refused,
  // never spliced into the graph.
  const QString background = resolved.background.value_or(QString());
  if (!isColourText(background)) {
    throw QueueRefused(
        QStringLiteral("The background of %1 is neither a colour nor a readable picture").arg(fileName(input)));
  }
  return circle ? _getCircleWaveArgsWithColor(job, background) : _getLineWaveArgsWithColor(job, background);
}

PlannedTask AudioWaveformTasks::plan(const std::shared_ptr<InputAudio>& input) const {
  AudioWaveformOptions stored = resolve(*input);
  // The record says what the task makes: the frame it is made at.
  if (const std::optional<QSize> size = taskSize(stored)) {
    // When there is no usable size, the options stay as they are, and the closure's call of
    // _getFFmpegCommand raises the refusal.
    stored.width = size->width();
    stored.height = size->height();
  }
  OutputPathOptions naming;
  naming.selectedFormat = QStringLiteral("mp4");
  // `stored` is captured by value, so the arguments, the duration and the record all rest on the
  // same settings, whatever happens to the tool's defaults later.
  return {input->path, *stored.outputPath, naming, [input, stored](QueueBatch& batch, const QString& out) {
            // This may throw, and it runs before batch.add, so a refused input leaves no record
            // behind.
            const QStringList args = _getFFmpegCommand(*input, stored, out);
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, stored.start, stored.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.audioWaveformOptions = stored;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path}, *stored.deleteOriginalFiles,
                      {input->id});
          }};
}
