/*
 * Joins several clips into one video with a single ffmpeg run. Settings for the whole result come
 * from the first input, while trim and audio track stay with each clip. Planning works out the
 * frame size and total length and builds the command once as a trial, so that a bad setting is
 * refused before an output name is taken; the callback then builds it again for the real path. In
 * the filter graph every clip is brought to the same frame, rate and sound layout and then handed
 * to concat. Refusals are thrown as `QueueRefused` with a text for the user.
 */
#include "providers/tools/video/video_merger_tasks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QList>

#include "models/output_file.h"
#include "providers/queue_refused.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/helpers.h"
#include "utils/task_helper/audio_stream.h"
#include "utils/task_helper/video_stream.h"
#include "utils/video_ratio.h"
#include "worker/run_task_args.h"

namespace {

// These are the settings shared by the whole merge. `planMerge` dereferences the resolved values,
// so each needs one here; trim and audio track are missing because they belong to single clips.
VideoMergerOptions mergerDefaults() {
  VideoMergerOptions options;
  options.fit = QStringLiteral("blur");
  options.resolution = QStringLiteral("copy");
  options.format = QStringLiteral("mp4");
  options.ratio = QStringLiteral("Auto");
  options.outputPath = QStringLiteral("Same as first input");
  options.deleteOriginalFile = false;
  return options;
}

QString nameOf(const InputVideo& input) { return QFileInfo(input.path).fileName(); }

// Cuts to a whole number and then down to an even one: 853.9 becomes 853, then 852. A side of 1
// becomes 0, which `outputFrame` checks for afterwards.
int evenWhole(double side) {
  const auto cut = static_cast<long long>(side);
  return static_cast<int>(cut % 2 != 0 ? cut - 1 : cut);
}

// Rounds to the closest even number instead of cutting: 185.6 gives 186. An odd whole number goes
// up, so 183 gives 184.
int nearestEven(double side) { return static_cast<int>(2 * std::llround(side / 2)); }

// The upright size of an input's first video stream as it shows (as the graph gets its frames,
// stretched by its sample aspect ratio); refused without a usable one.
QSize inputPictureSize(const InputVideo& input) {
  const VideoStream* video = input.mediaInformation.firstVideoStream();
  if (!video || video->width <= 0 || video->height <= 0) {
    throw QueueRefused(QStringLiteral("%1 has no video picture to merge").arg(nameOf(input)));
  }
  return video->displaySize();
}

// "num/den" (or a plain number) of a stream's rate; null when it is no usable rate.
std::optional<double> rateValue(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // "30000/1001" gives about 29.97, and "25" keeps the denominator of 1. "0/0", which ffprobe
  // reports for an unknown rate, is turned away by its denominator.
  const QStringList parts = text->split(QLatin1Char('/'));
  bool ok = false;
  const double num = parts.value(0).toDouble(&ok);
  if (!ok) return std::nullopt;
  double den = 1;
  if (parts.size() == 2) {
    den = parts[1].toDouble(&ok);
    if (!ok || den <= 0) return std::nullopt;
  }
  // The test below is written as `!(rate > 0)` so that a value that is not a number is refused as
  // well; `rate <= 0` would let it through.
  const double rate = num / den;
  // Containers report 1000 fps and more for streams of unknown timing: no rate to follow.
  if (!(rate > 0) || rate > 240) return std::nullopt;
  return rate;
}

}  // namespace

VideoMergerTasks::VideoMergerTasks(TaskProviderBase& provider) : MergeToolTasks(provider, kFrom, mergerDefaults()) {}

VideoMergerOptions VideoMergerTasks::resolve(const InputVideo& first) const {
  using O = VideoMergerOptions;
  // Start, end and audio track are left out of this list because they differ from clip to clip;
  // `planMerge` copies them from each input.
  return resolveFields(first.videoMergerOptions, &O::format, &O::fit, &O::resolution, &O::outputPath, &O::ratio,
                       &O::deleteOriginalFile);
}

// The list must not be empty, since the first input supplies the settings, the output folder and
// the thumbnail.
PlannedTask VideoMergerTasks::planMerge(const InputVideoList& inputs) const {
  const VideoMergerOptions tool = resolve(*inputs.first());
  // Everything the command needs is checked now, before an output name is taken.
  const QSizeF size = frameSizeOf(inputs, *tool.resolution);
  const auto duration = expectedDuration(inputs);
  // The result is dropped; the call is made for what it throws: a bad padding, an unknown ratio, a
  // frame that is too small, a clip without a picture or a missing audio track. The made-up name,
  // such as "check.mp4", carries the real extension because encoder and sound layout depend on it.
  _getFFmpegCommand(inputs, QStringLiteral("check.") + *tool.format, size, *tool.fit, *tool.ratio, duration);

  OutputPathOptions naming;
  naming.selectedFormat = *tool.format;
  naming.rename = QStringLiteral("merged_file");
  const auto first = inputs.first();
  // Size, length and settings are captured as they were checked, so the real command uses the same
  // values as the trial.
  return {first->path, *tool.outputPath, naming, [inputs, tool, size, duration](QueueBatch& batch, const QString& out) {
            const QStringList args = _getFFmpegCommand(inputs, out, size, *tool.fit, *tool.ratio, duration);
            std::vector<VideoMergerOptions> stored;
            QStringList paths;
            QStringList ids;
            for (const auto& input : inputs) {
              // One entry per clip, in playing order: a copy of the shared settings, completed
              // with the clip's own path, media information, trim and track.
              VideoMergerOptions entry = tool;
              entry.inputPath = input->path;
              entry.inputInfo = input->mediaInformation;
              entry.start = input->videoMergerOptions.start;
              entry.end = input->videoMergerOptions.end;
              entry.audioTrackNo = input->videoMergerOptions.audioTrackNo;
              stored.push_back(std::move(entry));
              paths << input->path;
              ids << input->id;
            }
            const auto& head = inputs.first();
            OutputFile record(kFrom, head->mediaInformation, head->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = head->thumbnailPath;
            // This is the size before the ratio is applied, not the final even frame;
            // `outputFrame` derives that one from it.
            record.videoMergerOutputSize = size;
            record.videoMergerOptions = std::move(stored);
            // Paths and ids of all the clips go along, with the one delete setting that was
            // resolved from the first input.
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, paths, *tool.deleteOriginalFile, ids);
          }};
}

// A preset decides the size without looking at the clips. For "copy" the widest clip gives both
// sides, so its height counts even if another clip is taller: 1920 x 1080 with 1080 x 1920 gives
// 1920 x 1080. On equal widths the earlier clip wins.
QSizeF VideoMergerTasks::frameSizeOf(const InputVideoList& inputs, const QString& resolution) {
  if (resolution != QLatin1String("copy")) return _getResolution(resolution);
  std::shared_ptr<InputVideo> widest;
  QSize widestSize;
  for (const auto& input : inputs) {
    const QSize size = inputPictureSize(*input);
    if (!widest || size.width() > widestSize.width()) {
      widest = input;
      widestSize = size;
    }
  }
  return QSizeF(widestSize);
}

// concat plays the clips one after another, so their trimmed lengths add up: 10 s and 5 s make 15
// s. The command also uses this sum as its output limit.
std::chrono::microseconds VideoMergerTasks::expectedDuration(const InputVideoList& inputs) {
  std::chrono::microseconds total(0);
  for (const auto& input : inputs) {
    const VideoMergerOptions& own = input->videoMergerOptions;
    total += QueueBatch::expectedDuration(input->mediaInformation, own.start, own.end);
  }
  return total;
}

// Turns the wanted size and ratio into the frame that is encoded. Both sides must be even because
// 4:2:0 video stores colour at half the width and half the height.
QSize VideoMergerTasks::outputFrame(QSizeF size, const QString& ratio) {
  const std::optional<double> value = videoRatioNumber(ratio);
  if (!value) throw QueueRefused(QStringLiteral("Unknown ratio \"%1\": choose one from the ratio menu").arg(ratio));
  // Written as a negated comparison so that a side that is not a number is refused too.
  if (!(size.width() >= 1) || !(size.height() >= 1)) {
    throw QueueRefused(QStringLiteral("Width and height must be greater than 0"));
  }
  QSize frame;
  if (ratio == QLatin1String("Auto")) {
    frame = QSize(evenWhole(size.width()), evenWhole(size.height()));
  } else if (std::abs(size.width() / *value - size.height()) < 1) {
    // Sides coupled by the ratio (the other one cut to a whole number) keep the side that leads
    // and give the other its nearest even length: refitting them took a pixel off the typed side
    // too (330 wide at 16:9 made 328 x 184).
    frame.setWidth(evenWhole(size.width()));
    // Here the width leads. For 330 x 185 at 16:9 the matching height is 185.6, less than one
    // away, so the frame becomes 330 x 186.
    frame.setHeight(nearestEven(frame.width() / *value));
  } else if (std::abs(size.height() * *value - size.width()) < 1) {
    // Reached for ratios below 1, where one pixel of width stands for more than one of height. At
    // 9:16, 100 x 179 misses the first test by 1.2 but passes this one by 0.7; the height is cut
    // to 178 and the width becomes 100.
    frame.setHeight(evenWhole(size.height()));
    frame.setWidth(nearestEven(frame.height() * *value));
  } else {
    // The sides do not fit the ratio, so the size is reshaped first and both sides are then cut to
    // even numbers.
    const QSizeF shaped = adjustAspectRatio(size, *value);
    frame = QSize(evenWhole(shaped.width()), evenWhole(shaped.height()));
  }
  // Sides of at least 1 were let in above, but making them even can still bring one down to 0.
  if (frame.width() < 2 || frame.height() < 2) {
    throw QueueRefused(QStringLiteral("The frame of %1 x %2 at %3 is too small")
                           .arg(std::trunc(size.width()))
                           .arg(std::trunc(size.height()))
                           .arg(ratio));
  }
  return frame;
}

void VideoMergerTasks::checkFit(const QString& fit) {
  // The text goes as it is into the pad filter's colour option, so it has to be checked before the
  // graph is built. "blur" must pass here as well, since it selects the other branch there.
  if (!isPaddingColorText(fit)) {
    throw QueueRefused(QStringLiteral("The padding must be \"blur\" or a colour such as #000000"));
  }
}

// Picks the highest usable rate, so slower clips repeat frames and faster ones lose none. The
// original text is returned, not the number, to keep fractions exact: 25/1 with 30000/1001 gives
// "30000/1001".
QString VideoMergerTasks::commonFrameRate(const InputVideoList& inputs) {
  double best = 0;
  QString text;
  for (const auto& input : inputs) {
    const VideoStream* video = input->mediaInformation.firstVideoStream();
    if (!video) continue;
    std::optional<double> rate = rateValue(video->avg_frame_rate);
    std::optional<QString> source = video->avg_frame_rate;
    // The average rate is preferred; the stream's other rate steps in when the average is missing
    // or unusable.
    if (!rate) {
      rate = rateValue(video->r_frame_rate);
      source = video->r_frame_rate;
    }
    if (rate && *rate > best) {
      best = *rate;
      text = *source;
    }
  }
  return text.isEmpty() ? QStringLiteral("30") : text;
}

QStringList VideoMergerTasks::_getFFmpegCommand(const InputVideoList& inputs, const QString& outputPath, QSizeF size,
                                                const QString& fit, const QString& ratio,
                                                std::chrono::microseconds duration) {
  // Padding and frame are checked first, so a refusal comes before any of the graph is put
  // together.
  checkFit(fit);
  const QSize frame = outputFrame(size, ratio);
  const int n = static_cast<int>(inputs.size());
  const QString W = QString::number(frame.width());
  const QString H = QString::number(frame.height());
  const QString rate = commonFrameRate(inputs);
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  const QString layout = outputChannelLayout(inputs, extension);
  // Needed before the graph, because the source filter of each clip depends on the encoder. It
  // relies on `getVideoCodec` having the encoder name at index 1.
  const QString mergerEncoder =
      extension == QLatin1String("webm") ? getVideoCodec(extension).value(1) : QStringLiteral("libx264");

  QStringList args;
  for (const auto& input : inputs) {
    const VideoMergerOptions& own = input->videoMergerOptions;
    // Only the start decides: the trim editor always sets both.
    if (own.start) {
      // Input options act on the next "-i" only, so each clip gets its own pair. Placed here,
      // "-to" is a position in the source, not in the merged result.
      args << QStringLiteral("-ss") << VideoToolFrame::ffmpegTimeText(*own.start) << QStringLiteral("-to")
           << VideoToolFrame::ffmpegTimeText(own.end.value_or(input->mediaInformation.duration()));
    }
    // The order of these inputs sets the numbers the graph uses: the second clip is "[1:v]" and
    // "[1:a:0]".
    args << QStringLiteral("-i") << input->path;
  }
  args << QStringLiteral("-filter_complex");

  QString graph;
  // Collects the labels in the order concat demands, with picture and sound of one clip side by
  // side: "[v0][a0][v1][a1]".
  QString concatInputs;
  for (int i = 0; i < n; ++i) {
    const InputVideo& input = *inputs.at(i);
    const QSize picture = inputPictureSize(input);
    const QString in = QString::number(i);
    // Interlaced fields are woven before any scaling, which would blend them into combs; the
    // output is 8-bit H.264 or VP8, so a high range is mapped down.
    const QString source =
        VideoToolFrame::sourcePictureFilter(input.mediaInformation, mergerEncoder, QStringLiteral("yuv420p"));
    // The comma belongs to the prefix, so an empty source filter leaves no stray separator in the
    // chain.
    const QString lead = source.isEmpty() ? QString() : source + QLatin1Char(',');
    if (fit == QLatin1String("blur")) {
      // Both branches end with square pixels, as concat refuses clips whose size or sample aspect
      // ratio differ.
      graph += blurFillFilter(i, frame.width(), frame.height(), rate, kBlurFillSteps,
                              _getScaleFilter(frame.width(), frame.height(), picture.width(), picture.height()), lead) +
               QStringLiteral(",setsar=1:1[v%1];").arg(in);
    } else {
      // The colour is appended to the pad filter, so `getScaleAndPadFilter` has to end in one. All
      // values go into a single `arg` call, which keeps a percent sign in one of them from being
      // taken for a placeholder.
      graph += QStringLiteral("[%1:v]%5%2:color=%3,setsar=1:1,fps=%4[v%1];")
                   .arg(in, getScaleAndPadFilter(frame.width(), frame.height(), picture.width(), picture.height()), fit,
                        rate, lead);
    }
    concatInputs += QStringLiteral("[v%1]").arg(in);
    if (input.mediaInformation.hasAudio()) {
      // Tracks count from 0, so without a choice the first one is used. `outputChannelLayout` has
      // already refused a number the clip does not have.
      const int track = input.videoMergerOptions.audioTrackNo.value_or(0);
      graph +=
          QStringLiteral("[%1:a:%2]%3[a%1];")
              .arg(in)
              .arg(track)
              .arg(layout.isEmpty() ? QStringLiteral("anull") : QStringLiteral("aformat=channel_layouts=") + layout);
    } else {
      // concat expects sound from every clip, so one without any gets silence as long as its
      // trimmed picture. "mono" matches the count of 1 that `outputChannelLayout` assumes for it.
      const VideoMergerOptions& own = input.videoMergerOptions;
      graph += silenceFilter(
          i,
          VideoToolFrame::trimLengthText(std::chrono::microseconds(0),
                                         QueueBatch::expectedDuration(input.mediaInformation, own.start, own.end)),
          layout.isEmpty() ? QStringLiteral("mono") : layout);
    }
    concatInputs += QStringLiteral("[a%1]").arg(in);
  }
  // Two clips end in "[v0][a0][v1][a1]concat=n=2:v=1:a=1[outv][outa]"; the count must equal the
  // number of label pairs in front.
  graph += concatInputs + QStringLiteral("concat=n=%1:v=1:a=1[outv][outa]").arg(n);
  args << graph;
  args << QStringLiteral("-map") << QStringLiteral("[outv]") << QStringLiteral("-map") << QStringLiteral("[outa]");

  const QString& encoder = mergerEncoder;
  if (extension == QLatin1String("webm")) {
    // WebM takes VP8/VP9 and Opus/Vorbis only: H.264 there fails every merge.
    const QStringList video = getVideoCodec(extension);
    args << video << getAudioCodec(extension);
  } else {
    // The sound encoder is not named here. ffmpeg picks its default for the container, and
    // `outputChannelLayout` counts on that choice.
    args << QStringLiteral("-c:v") << encoder;
  }
  // There is one output picture, so one pixel format is enough: the first clip that calls for one
  // decides.
  for (const auto& input : inputs) {
    const QStringList pixel = VideoToolFrame::playablePixelFormat(input->mediaInformation, encoder);
    if (!pixel.isEmpty()) {
      args << pixel;
      break;
    }
  }
  args << VideoToolFrame::seekableKeyframes();
  // Limits the output to the planned length, so that a stream running slightly over cannot extend
  // the file.
  args << QStringLiteral("-t") << VideoToolFrame::trimLengthText(std::chrono::microseconds(0), duration);
  args << outputPath;
  return args;
}

// Returns the layout that every clip's sound is converted to before concat, or an empty text when
// no conversion is needed. It also refuses a chosen track that does not exist, which the trial run
// in `planMerge` relies on.
QString VideoMergerTasks::outputChannelLayout(const InputVideoList& inputs, const QString& extension) {
  // The sound encoder ffmpeg picks for each container the merger writes (WebM's is named too).
  QString format = QStringLiteral("aac");
  if (extension == QLatin1String("mkv")) format = QStringLiteral("ogg");
  if (extension == QLatin1String("avi") || extension == QLatin1String("flv")) format = QStringLiteral("mp3");
  if (extension == QLatin1String("webm")) format = QStringLiteral("opus");

  QList<int> counts;
  const AudioStream* widest = nullptr;
  for (const auto& input : inputs) {
    const MediaInformation& info = input->mediaInformation;
    if (!info.hasAudio()) {
      counts << 1;  // its silence
      continue;
    }
    const int track = input->videoMergerOptions.audioTrackNo.value_or(0);
    // The track is counted from 0 inside the code and from 1 in the message.
    if (track < 0 || track >= info.audioCount()) {
      throw QueueRefused(QStringLiteral("%1 has no audio track %2").arg(nameOf(*input)).arg(track + 1));
    }
    // The streams sit in a container of key and value pairs, so the track number is a position to
    // step to, not a key. The range check above keeps the step within bounds.
    const AudioStream& audio = std::next(info.audioStreams.begin(), track)->second;
    // An unknown count is noted as 0. It cannot match a real channel count, so once another clip's
    // count is known, a layout is set for all.
    const int channels = audio.channels && *audio.channels > 0 ? static_cast<int>(*audio.channels) : 0;
    counts << channels;
    if (channels > 0 && (!widest || channels > *widest->channels)) widest = &audio;
  }
  // Nothing known of any clip's channels: concat's own choice stays.
  if (!widest) return {};
  const int most = static_cast<int>(*widest->channels);
  // The encoder may not take the widest clip's count, so this is the count all clips are brought
  // to. A stereo clip beside a silent one gives counts of 2 and 1: they differ, so a layout is
  // needed.
  const int suited = AudioEncoderRules::suitedChannels(format, most);
  if (std::all_of(counts.begin(), counts.end(), [suited](int count) { return count == suited; })) return {};
  // The widest clip's own layout where the encoder takes its count, else the usual layout of
  // the count the encoder takes.
  if (suited == most && widest->channel_layout && !widest->channel_layout->isEmpty() &&
      *widest->channel_layout != QLatin1String("unknown")) {
    return *widest->channel_layout;
  }
  // In ffmpeg's notation a number followed by "c" means the usual layout for that many channels,
  // as in "6c".
  return QString::number(suited) + QLatin1Char('c');
}

// Fits the clip inside the frame at its own aspect. The height must not be 0, which
// `inputPictureSize` makes sure of for the merge.
QString VideoMergerTasks::_getScaleFilter(int targetWidth, int targetHeight, int width, int height) {
  const double r = static_cast<double>(width) / height;
  const auto whole = [](double side) { return static_cast<double>(static_cast<long long>(side)); };
  // A wide clip starts from the frame's width, an upright or square one from its height. That
  // first guess can be too large: 1440 x 1080 in a 1920 x 1080 frame gives 1920 x 1440, so it is
  // fitted to the frame afterwards.
  const QSizeF provisional =
      height < width ? QSizeF(targetWidth, whole(targetWidth / r)) : QSizeF(whole(r * targetHeight), targetHeight);
  const QSizeF fitted = resizeWithRatio(provisional, QSizeF(targetWidth, targetHeight));
  // Cutting down, not rounding, keeps the picture from growing past the frame by a pixel.
  return QStringLiteral("scale=%1:%2").arg(evenWhole(fitted.width())).arg(evenWhole(fitted.height()));
}

// Here a preset fixes both sides. From 720p up the frames are 16:9, from 480p down they are 4:3,
// and other text gives 1920 x 1080; "copy" is handled earlier, in `frameSizeOf`.
QSizeF VideoMergerTasks::_getResolution(const QString& preset) {
  if (preset == QLatin1String("2160p")) return {3840, 2160};
  if (preset == QLatin1String("1440p")) return {2560, 1440};
  if (preset == QLatin1String("1080p")) return {1920, 1080};
  if (preset == QLatin1String("720p")) return {1280, 720};
  if (preset == QLatin1String("480p")) return {640, 480};
  if (preset == QLatin1String("360p")) return {480, 360};
  if (preset == QLatin1String("240p")) return {320, 240};
  return {1920, 1080};
}
