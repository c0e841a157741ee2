#include "providers/tools/image/image_tool_frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFileInfo>
#include <QLocale>

#include "models/output_file.h"
#include "providers/tools/queue_batch.h"
#include "utils/task_helper/task_helper_base.h"
#include "worker/run_task_args.h"

namespace ImageToolFrame {

QString number(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')) &&
      !text.contains(QLatin1Char('i'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

QString cropGeometry(const ImageEditorOptions& edits) {
  return number(edits.cropWidth.value_or(0)) + QLatin1Char('x') + number(edits.cropHeight.value_or(0)) +
         QLatin1Char('+') + number(edits.cropX.value_or(0)) + QLatin1Char('+') + number(edits.cropY.value_or(0));
}

QSize editedSize(QSize picture, const ImageEditorOptions& edits) {
  QSize size = picture;
  if (edits.cropX) size = QSize(qRound(edits.cropWidth.value_or(0)), qRound(edits.cropHeight.value_or(0)));
  const int turn = edits.rotateAngle.value_or(0) % 180;
  return turn == 0 ? size : size.transposed();
}

QStringList editArguments(const ImageEditorOptions& edits, bool gif) {
  QStringList args;
  if (edits.cropX) {
    if (gif) args << QStringLiteral("-coalesce");
    // Without +repage the old canvas and offset stay in the output and the rotation turns about it.
    args << QStringLiteral("-crop") << cropGeometry(edits) << QStringLiteral("+repage");
  }
  if (edits.rotateAngle) args << QStringLiteral("-rotate") << QString::number(*edits.rotateAngle);
  if (edits.flipX || edits.flipY) {
    if (edits.flipX.value_or(false)) args << QStringLiteral("-flop");
    if (edits.flipY.value_or(false)) args << QStringLiteral("-flip");
  }
  return args;
}

QString inputArgument(const QString& path) {
  // With a frame range after it, ImageMagick 6 takes the name literally: no "%d" expansion and
  // no "[...]" pattern matching, which otherwise depends on the current folder. "0--1" is every
  // frame, first to last.
  return TaskHelperBase::absolutePath(path) + QStringLiteral("[0--1]");
}

bool keepsEveryFrame(const QString& outputPath) {
  static const QStringList kSeveral{QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("tif"),
                                    QStringLiteral("tiff")};
  return kSeveral.contains(QFileInfo(outputPath).suffix(), Qt::CaseInsensitive);
}

namespace {

bool isAnimationPath(const QString& path) {
  return isGifPath(path) || QFileInfo(path).suffix().compare(QLatin1String("webp"), Qt::CaseInsensitive) == 0;
}

// A layered Photoshop file's first image is its flattened picture, the others its layers; an
// icon's are the sizes of one icon: neither is pages or frames to keep.
bool holdsOnePicture(const QString& path) {
  static const QStringList kOnePicture{QStringLiteral("psd"), QStringLiteral("psb"), QStringLiteral("ico"),
                                       QStringLiteral("cur")};
  return kOnePicture.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool isTiffPath(const QString& path) {
  static const QStringList kTiff{QStringLiteral("tif"), QStringLiteral("tiff")};
  return kTiff.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// Whether every turn of `edits` is by quarters, as ffmpeg's filters make them.
bool edits90(const ImageEditorOptions& edits) { return edits.rotateAngle.value_or(0) % 90 == 0; }

}  // namespace

QStringList delayArguments(const QList<PictureFrames::Delay>& delays) {
  if (delays.isEmpty()) return {};
  const bool same = std::all_of(delays.begin(), delays.end(), [&](const auto& d) { return d == delays.first(); });
  if (same) {
    return {QStringLiteral("-set"), QStringLiteral("delay"),
            QString::number(delays.first().numerator) + QLatin1Char('x') + QString::number(delays.first().denominator)};
  }
  // One test per run of equal delays: "t<3?5:t<7?20:9".
  const auto hundredths = [](const PictureFrames::Delay& d) {
    return QString::number(std::lround(100.0 * d.numerator / d.denominator));
  };
  QString chain;
  for (qsizetype i = 1; i < delays.size(); ++i) {
    if (hundredths(delays[i]) != hundredths(delays[i - 1])) {
      chain += QStringLiteral("t<%1?%2:").arg(i).arg(hundredths(delays[i - 1]));
    }
  }
  chain += hundredths(delays.last());
  return {QStringLiteral("-set"), QStringLiteral("delay"), QStringLiteral("%[fx:") + chain + QLatin1Char(']')};
}

QStringList inputArguments(const QString& path, const QString& outputPath) {
  const bool every = keepsEveryFrame(outputPath);
  const PictureFrames::Frames frames = PictureFrames::read(path);
  if (frames.animatedPng && every) {
    // The frames come through ImageMagick's ffmpeg delegate, whole and without their delays;
    // each replaces the one before, as a transparent pixel must not show the frame before it.
    return QStringList{QStringLiteral("APNG:") + inputArgument(path)} + delayArguments(frames.delays) +
           QStringList{QStringLiteral("-set"), QStringLiteral("dispose"), QStringLiteral("Background")};
  }
  // A picture of one frame from an animation reads only that frame: a thousand frames read whole
  // would pass ImageMagick's memory. "[0]" expands a "%d" of the name, so such a name is read
  // whole and its other frames dropped.
  // A Photoshop file or an icon always gives its first picture: the flattened one, the first size.
  const bool onePicture = !every || holdsOnePicture(path);
  const bool firstOnly = onePicture && !path.contains(QLatin1Char('%'));
  QStringList args{firstOnly ? TaskHelperBase::absolutePath(path) + QStringLiteral("[0]") : inputArgument(path)};
  // A GIF's later frames may hold only what changed since the one before: each is made whole
  // before a frame becomes a picture of its own (a WebP or TIFF frame, or the only picture).
  if (isGifPath(path) && !isGifPath(outputPath)) args << QStringLiteral("-coalesce");
  if (onePicture && !firstOnly) args << QStringLiteral("-delete") << QStringLiteral("1--1");
  if (every && frames.count > 1 && isTiffPath(path) && isAnimationPath(outputPath)) {
    args << QStringLiteral("-alpha") << QStringLiteral("set") << QStringLiteral("-background") << QStringLiteral("none")
         << QStringLiteral("-layers") << QStringLiteral("trim-bounds") << QStringLiteral("-set")
         << QStringLiteral("dispose") << QStringLiteral("Background") << QStringLiteral("-coalesce");
  }
  return args;
}

QString outputArgument(const QString& path) {
  QString escaped = path;
  escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return escaped;
}

bool isGifPath(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
}

bool isGif(const InputImage& input) { return isGifPath(input.path); }

namespace {

bool isJpegPath(const QString& path) {
  static const QStringList kJpeg{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                 QStringLiteral("jfif")};
  return kJpeg.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

}  // namespace

bool dropsAlpha(const QString& outputPath) {
  static const QStringList kHeic{QStringLiteral("heic"), QStringLiteral("heif")};
  return isJpegPath(outputPath) || kHeic.contains(QFileInfo(outputPath).suffix(), Qt::CaseInsensitive);
}

bool mayHaveAlpha(const QString& inputPath) { return !isJpegPath(inputPath); }

QStringList flattenArguments(const QString& inputPath, const QString& outputPath) {
  if (!mayHaveAlpha(inputPath) || !dropsAlpha(outputPath)) return {};
  // "-alpha remove" lays each frame on the background by itself; "-flatten" would merge frames.
  return {QStringLiteral("-background"), QStringLiteral("white"), QStringLiteral("-alpha"), QStringLiteral("remove")};
}

QStringList stripArguments() {
  // The profile is taken from a copy of the first frame (every frame shares it), then set on
  // every frame again once "-strip" has gone; a picture without one gets nothing. Setting it
  // describes it in properties, which a PNG would write as text. ImageMagick 6 leaves "iCCP" out
  // when both text chunks are excluded: "zTXt" stays allowed and nothing is left to fill it.
  const QString kept = QStringLiteral("mpr:keptColourProfile");
  return {QStringLiteral("("),
          QStringLiteral("-clone"),
          QStringLiteral("0"),
          QStringLiteral("+profile"),
          QStringLiteral("!icc,*"),
          QStringLiteral("-write"),
          kept,
          QStringLiteral("+delete"),
          QStringLiteral(")"),
          QStringLiteral("-strip"),
          QStringLiteral("-profile"),
          kept,
          QStringLiteral("+set"),
          QStringLiteral("icc:copyright"),
          QStringLiteral("+set"),
          QStringLiteral("icc:description"),
          QStringLiteral("+set"),
          QStringLiteral("icc:manufacturer"),
          QStringLiteral("+set"),
          QStringLiteral("icc:model"),
          QStringLiteral("-define"),
          QStringLiteral("png:exclude-chunk=bKGD,caNv,cHRM,eXIf,gAMA,iTXt,pHYs,sRGB,tEXt,date")};
}

QStringList command(const InputImage& input, const QStringList& toolArguments, const QString& outputPath, bool gif) {
  // The pixels are turned upright first, as every preview shows them: the editor's crop is in
  // those coordinates, and an output never depends on a viewer honouring an orientation tag.
  // "-monitor" is a setting: given first, the reading and every step after it report their
  // progress, not only the writing at the end.
  QStringList args{QStringLiteral("convert"), QStringLiteral("-monitor")};
  // Every frame of a long animation held at 16 bits a channel passes a desktop's spare memory
  // (a thousand 640x480 frames are 2.5 GB): past these limits ImageMagick keeps the pixels in
  // files of the run's own scratch folder, which is private and goes with the run.
  if (keepsEveryFrame(outputPath) && PictureFrames::read(input.path).count > 1) {
    args << QStringLiteral("-limit") << QStringLiteral("memory") << QStringLiteral("128MiB") << QStringLiteral("-limit")
         << QStringLiteral("map") << QStringLiteral("128MiB");
  }
  args << inputArguments(input.path, outputPath) << QStringLiteral("-auto-orient");
  args << editArguments(input.editorOptions, gif) << flattenArguments(input.path, outputPath) << toolArguments;
  args << outputArgument(outputPath);
  return args;
}

bool animatesThroughFfmpeg(const InputImage& input, const QString& outputPath) {
  const QString suffix = QFileInfo(outputPath).suffix();
  const bool pages = isTiffPath(outputPath);
  const bool animatedOutput =
      isGifPath(outputPath) || suffix.compare(QLatin1String("webp"), Qt::CaseInsensitive) == 0 || pages;
  if (!animatedOutput) return false;
  const PictureFrames::Frames frames = PictureFrames::read(input.path);
  if (frames.count < 2) return false;
  if (!frames.animatedPng && !frames.animatedWebp && !isGifPath(input.path)) return false;
  return edits90(input.editorOptions);
}

QStringList ffmpegEditFilters(const ImageEditorOptions& edits) {
  QStringList filters;
  if (edits.cropX) {
    filters << QStringLiteral("crop=%1:%2:%3:%4")
                   .arg(qRound(edits.cropWidth.value_or(0)))
                   .arg(qRound(edits.cropHeight.value_or(0)))
                   .arg(qRound(*edits.cropX))
                   .arg(qRound(edits.cropY.value_or(0)));
  }
  switch (((edits.rotateAngle.value_or(0) % 360) + 360) % 360) {
    case 90:
      filters << QStringLiteral("transpose=clock");
      break;
    case 180:
      filters << QStringLiteral("hflip") << QStringLiteral("vflip");
      break;
    case 270:
      filters << QStringLiteral("transpose=cclock");
      break;
    default:
      break;
  }
  if (edits.flipX.value_or(false)) filters << QStringLiteral("hflip");
  if (edits.flipY.value_or(false)) filters << QStringLiteral("vflip");
  return filters;
}

QStringList animationCommand(const InputImage& input, const QString& outputPath, const AnimationRecipe& recipe) {
  const PictureFrames::Frames frames = PictureFrames::read(input.path);
  const QString in = TaskHelperBase::absolutePath(input.path);
  const QStringList chain = ffmpegEditFilters(input.editorOptions) + recipe.toolFilters;
  const QString frameFilters = chain.isEmpty() ? QStringLiteral("null") : chain.join(QLatin1Char(','));
  // ffmpeg reads an animated PNG as "apng" only when told: by its name it takes one picture. Its
  // GIF reader makes a delay under 2 hundredths 10 unless told that 1 is one. An animated WebP it
  // does not read: the picture program feeds it the frames, each reading its own (see webpFed).
  const QStringList reading = frames.animatedPng      ? QStringList{QStringLiteral("-f"), QStringLiteral("apng")}
                              : isGifPath(input.path) ? QStringList{QStringLiteral("-min_delay"), QStringLiteral("1")}
                                                      : QStringList{};
  const bool webp = frames.animatedWebp;
  int feeds = 0;
  const auto source = [&] {
    if (!webp) return reading + QStringList{QStringLiteral("-i"), in};
    return QStringList{QStringLiteral("-f"), QStringLiteral("matroska"), QStringLiteral("-i"),
                       QStringLiteral("pipe:%1").arg(3 + feeds++)};
  };
  // The fed frames are timed in milliseconds: ffmpeg would otherwise time them by a frame rate it
  // guesses and move uneven ones. (An output rate of 1000 would do it too, at the cost of frames
  // held: a GIF's run took four times the memory.)
  const QStringList timing =
      webp ? QStringList{QStringLiteral("-enc_time_base"), QStringLiteral("1/1000")} : QStringList{};
  // Fed, a GIF's palette is made in a run of its own, which writes it to a file in memory the
  // picture program gives each run: ffmpeg reading two feeds at once holds frames of both.
  const bool gif = isGifPath(outputPath);
  const QString paletteFile = QStringLiteral("/dev/fd/4");
  const QString palette =
      QStringLiteral("palettegen=max_colors=%1:stats_mode=full").arg(std::clamp(recipe.colours, 2, 256));
  const QString mapping = QStringLiteral("paletteuse=dither=%1:diff_mode=rectangle")
                              .arg(recipe.dither ? QStringLiteral("sierra2_4a") : QStringLiteral("none"));
  const QStringList paletteRun = webp && gif ? QStringList{QStringLiteral("ffmpeg"),
                                                           QStringLiteral("-hide_banner"),
                                                           QStringLiteral("-nostdin"),
                                                           QStringLiteral("-v"),
                                                           QStringLiteral("error"),
                                                           QStringLiteral("-f"),
                                                           QStringLiteral("matroska"),
                                                           QStringLiteral("-i"),
                                                           QStringLiteral("pipe:3"),
                                                           QStringLiteral("-filter_complex"),
                                                           QStringLiteral("[0:v]%1,%2[out]").arg(frameFilters, palette),
                                                           QStringLiteral("-map"),
                                                           QStringLiteral("[out]"),
                                                           QStringLiteral("-f"),
                                                           QStringLiteral("image2pipe"),
                                                           QStringLiteral("-c:v"),
                                                           QStringLiteral("png"),
                                                           QStringLiteral("-y"),
                                                           paletteFile,
                                                           QStringLiteral("--")}
                                             : QStringList{};
  // `lastTime`: ffmpeg's WebP gives its last frame the mean of the others' times, and the picture
  // program gives it its own again.
  const auto webpFed = [&](const QStringList& command, bool lastTime) {
    if (!webp) return command;
    QStringList feeding{QStringLiteral("webp-frames"), in};
    if (lastTime) feeding << QStringLiteral("--webp-output") << TaskHelperBase::absolutePath(outputPath);
    return feeding + QStringList{QStringLiteral("--")} + paletteRun + command;
  };
  const QString frameCount = QString::number(frames.count);
  if (isTiffPath(outputPath)) {
    // ffmpeg writes no multi-page TIFF: it hands each whole frame over as a PAM picture and the
    // picture program makes it a page, so that no more than a frame or two is ever held. The
    // program counts the pages it writes; a frame count short of the file's fails the run.
    const QStringList decoding =
        QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                    QStringLiteral("-v"), QStringLiteral("error")} +
        source() +
        QStringList{QStringLiteral("-filter_complex"),
                    QStringLiteral("[0:v]%1[out]").arg(frameFilters),
                    QStringLiteral("-map"),
                    QStringLiteral("[out]"),
                    QStringLiteral("-fps_mode"),
                    QStringLiteral("passthrough")} +
        timing + QStringList{QStringLiteral("-frames:v"), frameCount,
                             QStringLiteral("-f"),        QStringLiteral("image2pipe"),
                             QStringLiteral("-c:v"),      QStringLiteral("pam"),
                             QStringLiteral("-")};
    // ffmpeg drops a colour profile: the program gives each page the input's, as ImageMagick does.
    const QStringList profile = frames.colourProfile ? QStringList{QStringLiteral("--profile"), in} : QStringList{};
    return QStringList{QLatin1String(TaskHelperBase::kPicturesProgram), QStringLiteral("tiff-pages"),
                       QStringLiteral("--pages"), frameCount} +
           profile + QStringList{TaskHelperBase::absolutePath(outputPath), QStringLiteral("--")} +
           webpFed(decoding, false);
  }
  QStringList args{QStringLiteral("ffmpeg"), QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                   QStringLiteral("-v"),     QStringLiteral("error"),        QStringLiteral("-progress"),
                   QStringLiteral("pipe:1"), QStringLiteral("-nostats"),     QStringLiteral("-y")};
  if (gif && webp) {
    args << source() << QStringLiteral("-filter_complex")
         << QStringLiteral("movie=%1[palette];[0:v]%2[frames];[frames][palette]%3[out]")
                .arg(paletteFile, frameFilters, mapping);
  } else if (gif) {
    args << source() << source();
    // The second reading waits for the palette, which comes after the last frame of the first.
    args << QStringLiteral("-filter_complex")
         << QStringLiteral("[0:v]%1,%2[palette];[1:v]%1[frames];[frames][palette]%3[out]")
                .arg(frameFilters, palette, mapping);
  } else {
    args << source() << QStringLiteral("-filter_complex") << QStringLiteral("[0:v]%1[out]").arg(frameFilters);
  }
  args << QStringLiteral("-map") << QStringLiteral("[out]") << QStringLiteral("-fps_mode")
       << QStringLiteral("passthrough") << timing << QStringLiteral("-frames:v") << frameCount;
  // ffmpeg's "-loop": 0 for ever, -1 once, n for n more times.
  const int loop = frames.plays == 0 ? 0 : frames.plays == 1 ? -1 : frames.plays - 1;
  if (gif) {
    args << QStringLiteral("-loop") << QString::number(loop);
    // The last frame has no next one to measure its delay against.
    if (!frames.delays.isEmpty()) {
      const PictureFrames::Delay last = frames.delays.last();
      args << QStringLiteral("-final_delay")
           << QString::number(std::lround(100.0 * last.numerator / std::max(last.denominator, 1)));
    }
    args << QStringLiteral("-f") << QStringLiteral("gif");
  } else {
    // A WebP counts plays, 0 for ever.
    args << QStringLiteral("-c:v") << QStringLiteral("libwebp_anim");
    if (recipe.quality) args << QStringLiteral("-quality") << QString::number(std::clamp(*recipe.quality, 0, 100));
    args << QStringLiteral("-loop") << QString::number(frames.plays) << QStringLiteral("-f") << QStringLiteral("webp");
  }
  const QString out = TaskHelperBase::absolutePath(outputPath);
  args << out;
  const QString program = QLatin1String(TaskHelperBase::kPicturesProgram);
  // What writes the output: ffmpeg, or for an animated WebP the picture program feeding it.
  const QStringList writing = webpFed(args, false);
  // ffmpeg keeps no delay of none (a GIF's frame comes at its reader's default, a WebP's shares
  // its time with the next frame): the picture program gives each frame the input's delay once
  // ffmpeg has ended.
  const bool noDelayFrames =
      (webp || isGifPath(input.path)) && std::any_of(frames.delays.begin(), frames.delays.end(),
                                                     [](const PictureFrames::Delay& d) { return d.numerator < 1; });
  // ffmpeg's WebP gives its last frame the mean of the others' times: the picture program gives
  // it the input's once ffmpeg has ended.
  QStringList lastDelay;
  if (!gif && !frames.delays.isEmpty()) {
    const PictureFrames::Delay last = frames.delays.last();
    lastDelay << QString::number(std::lround(1000.0 * last.numerator / std::max(last.denominator, 1)));
  }
  // ffmpeg drops a colour profile: the picture program runs it, then writes the input's into
  // the file where ImageMagick puts one, with the input's delays where ffmpeg's are not. ffmpeg's
  // progress lines still come on standard output.
  if (frames.colourProfile) {
    QStringList delayOption;
    if (webp || noDelayFrames) {
      delayOption << QStringLiteral("--delays");
    } else if (!lastDelay.isEmpty()) {
      delayOption << QStringLiteral("--last-delay") << lastDelay;
    }
    return QStringList{program, QStringLiteral("keep-profile")} + delayOption +
           QStringList{in, out, QStringLiteral("--")} + writing;
  }
  if (noDelayFrames)
    return QStringList{program, QStringLiteral("keep-delays"), in, out, QStringLiteral("--")} + writing;
  if (webp) return QStringList{program} + webpFed(args, !gif);
  if (lastDelay.isEmpty()) return args;
  return QStringList{program, QStringLiteral("webp-last-delay")} + lastDelay + QStringList{out, QStringLiteral("--")} +
         args;
}

QString candidatePath(const QString& outputPath, const QString& argId) {
  const QFileInfo out(outputPath);
  return out.absolutePath() + QStringLiteral("/.") + out.completeBaseName() + QLatin1Char('-') + argId +
         QLatin1Char('.') + out.suffix();
}

PlannedTask plan(TaskFrom from, const std::shared_ptr<InputImage>& input, const QString& folder,
                 std::optional<QString> format, bool deleteOriginal,
                 std::function<QStringList(const QString&)> arguments, std::function<void(OutputFile&)> store,
                 bool keepSmallerInput, std::function<QStringList(const QString&, const QString&)> candidate) {
  OutputPathOptions naming;
  if (format) naming.selectedFormat = *format;
  return {input->path, folder, naming,
          [from, input, deleteOriginal, keepSmallerInput, arguments = std::move(arguments), store = std::move(store),
           candidate = std::move(candidate)](QueueBatch& batch, const QString& out) {
            OutputFile record(from, MediaInformation{}, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.inputImageInfo = ImageInfoX{input->size, input->width, input->height, input->extensionName,
                                               PictureFrames::read(input->path).count};
            record.imageEditorOptions = input->editorOptions;
            if (store) store(record);
            QList<RunTaskArgs> commands{RunTaskArgs(arguments(out), std::chrono::microseconds(0), out)};
            if (candidate) {
              RunTaskArgs second({}, std::chrono::microseconds(0), {});
              second.outputPath = candidatePath(out, second.argId);
              second.args = candidate(out, second.outputPath);
              if (!second.args.isEmpty()) commands << second;
            }
            batch.add(std::move(record), commands, {input->path}, deleteOriginal, {input->id});
            const bool sameFormat =
                QFileInfo(input->path).suffix().compare(QFileInfo(out).suffix(), Qt::CaseInsensitive) == 0;
            if (keepSmallerInput && sameFormat) batch.keepSmallerInput();
          }};
}

}  // namespace ImageToolFrame
