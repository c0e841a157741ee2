#include "providers/input_files.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QThread>
#include <QWidget>

#include "models/app_database.h"
#include "models/audio_metadata_options.h"
#include "models/media_kind.h"
#include "models/tool_catalogue.h"
#include "providers/feedback.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "utils/task_helper/image_size_reader.h"
#include "utils/task_helper/magick_limits.h"
#include "utils/task_helper/task_helper.h"
#include "utils/task_helper/video_stream.h"
#include "utils/thumbnails.h"
#include "worker/run_task_worker.h"

namespace {

using namespace std::chrono_literals;

const QString kSomethingWentWrong = QStringLiteral("Something went wrong");

bool holderAlive(const QPointer<TaskProviderBase>& self) { return self && !self->isDisposed(); }

QString gathering(qsizetype count) {
  return QStringLiteral("Gathering metadata of ") + QString::number(count) + QStringLiteral(" file(s)");
}

template <class List>
bool hasPath(const List& list, const QString& path) {
  for (const auto& input : list) {
    if (input->path == path) return true;
  }
  return false;
}

// Replaces the list rather than changing it in place: views hold copies of the old one.
template <class List, class Input>
void appendTo(List& list, std::shared_ptr<Input> input) {
  List grown = list;
  grown.append(std::move(input));
  list = std::move(grown);
}

QString otherKindMessage(InputKind kind, const QStringList& paths) {
  switch (kind) {
    case InputKind::video:
      return namedFilesMessage(paths, QStringLiteral("is not a video file"), QStringLiteral("are not video files"));
    case InputKind::audio:
      return namedFilesMessage(paths, QStringLiteral("is not an audio file"), QStringLiteral("are not audio files"));
    case InputKind::image:
      return namedFilesMessage(paths, QStringLiteral("is not an image file"), QStringLiteral("are not image files"));
    case InputKind::project: break;
  }
  return {};
}

template <class Map, class Input>
bool stillListed(const Map& map, const QString& page, const std::shared_ptr<Input>& input) {
  const auto found = map.find(page);
  return found != map.end() && found->second.contains(input);
}

template <class List>
void removeById(List& list, const List& inputs) {
  for (const auto& gone : inputs) {
    if (!gone) continue;
    list.removeIf([&gone](const auto& input) { return input->id == gone->id; });
  }
}

}  // namespace

bool InputFiles::isVideoFile(const QString& path) {
  return ToolCatalogue::videoExtensions().contains(ToolCatalogue::extensionOf(path));
}

bool InputFiles::isAudioFile(const QString& path) {
  return ToolCatalogue::audioExtensions().contains(ToolCatalogue::extensionOf(path));
}

bool InputFiles::isImageFile(const QString& path) const { return isImageFileOn(path, selectedTool); }

bool InputFiles::isImageFileOn(const QString& path, const QString& page) {
  // An image tool takes what its row lists; any other page, the still images.
  const ToolInfo* tool = ToolCatalogue::findByScreen(page);
  const QStringList& accepted =
      tool && tool->inputKind == InputKind::image ? tool->extensions() : ToolCatalogue::imageExtensions();
  return accepted.contains(ToolCatalogue::extensionOf(path));
}

QStringList InputFiles::_keysOfKind(const QString& page) {
  QStringList keys;
  const ToolInfo* open = ToolCatalogue::findByScreen(page);
  if (!open) return {page};
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    if (tool.inputKind == open->inputKind && !keys.contains(tool.rebuildKey)) keys << tool.rebuildKey;
  }
  if (!keys.contains(page)) keys << page;
  return keys;
}

// One add's files to probe: each distinct path once, taken by the lanes in order.
struct InputFiles::ProbeBatch {
  struct Result {
    bool done = false;  // false when the batch stopped before this file was taken
    bool readable = false;
    qint64 size = 0;
    std::optional<MediaInformation> info;
    std::optional<ImageWithSize> image;
    QString why;               // why a picture cannot be loaded, when that is known
    std::exception_ptr error;  // the probe could not run at all
  };

  InputKind kind = InputKind::video;
  QStringList paths;
  std::vector<Result> results;
  qsizetype next = 0;
  qsizetype takeUntil = 0;  // lanes take files up to this index
  int lanes = 1;  // lanes numbered this or more take no more files
  bool stopped = false;
};

// The inputs of one page that get a thumbnail or a cover, taken by the lanes in order.
struct InputFiles::PictureBatch {
  QString page;
  InputVideoList videos;
  InputAudioList audios;
  bool metadataPage = false;
  qsizetype next = 0;
  bool stopped = false;
  std::exception_ptr error;  // the first failure that ends the operation
};

int InputFiles::parallelLimit() { return std::max(1, QThread::idealThreadCount()); }

int InputFiles::thumbnailsAtOnce(const VideoStream& video) {
  // All thumbnails together stay within this; ten 4K files once took 2.4 GB at eight at once.
  constexpr qint64 kBudget = 768LL << 20;
  // One ffmpeg with its libraries, and the frames its one decoding thread holds (references, the
  // frame being made, the filter's input) besides.
  constexpr qint64 kProgram = 60LL << 20;
  constexpr qint64 kFramesHeld = 8;
  // 8-bit 4:2:0 takes 1.5 bytes a pixel; deeper or fuller formats are counted at twice that.
  const QString format = video.pix_fmt.value_or(QString());
  const bool compact = format.isEmpty() || format == QLatin1String("yuv420p") ||
                       format == QLatin1String("yuvj420p") || format == QLatin1String("nv12");
  const qint64 frameBytes = std::max<qint64>(0, video.width) * std::max<qint64>(0, video.height) * (compact ? 3 : 6) / 2;
  const qint64 fit = kBudget / (kProgram + kFramesHeld * frameBytes);
  return static_cast<int>(std::clamp<qint64>(fit, 1, parallelLimit()));
}

QCoro::Task<void> InputFiles::addInputs(QStringList paths, QWidget* context) {
  QPointer<TaskProviderBase> self(this);
  const QPointer<QWidget> view(context);
  const std::shared_ptr<Feedback> shown = feedbackHandle();
  const QString page = selectedTool;  // the page this add belongs to, whatever opens meanwhile
  const ToolInfo* tool = ToolCatalogue::findByScreen(page);
  if (!tool || tool->inputKind == InputKind::project) co_return;
  const InputKind kind = tool->inputKind;
  switch (kind) {
    case InputKind::video: inputVideos.try_emplace(page); break;
    case InputKind::audio: inputAudios.try_emplace(page); break;
    case InputKind::image: inputImages.try_emplace(page); break;
    case InputKind::project: break;
  }
  const std::unique_ptr<LoadingCard> card =
      shown->showLoading(view.data(), QStringLiteral("Loading..."), gathering(paths.size()));
  QStringList otherKind;
  QStringList unreadable;
  QStringList unreadableWhy;  // one sentence per file whose reason is known
  QStringList refused;
  try {
    // The files to probe, in the order given; a path given twice is probed once and decided
    // twice below, as if the files were taken one after another.
    auto batch = std::make_shared<ProbeBatch>();
    batch->kind = kind;
    std::vector<std::pair<QString, qsizetype>> order;  // path, its result's index
    // A name that tells no kind is no refusal: what the file holds decides.
    QSet<QString> unnamed;
    for (const QString& path : paths) {
      if (_isListed(kind, page, path)) continue;
      if (tool->asksContent(path)) {
        unnamed.insert(path);
      } else if (!tool->accepts(path)) {
        otherKind << path;
        continue;
      }
      qsizetype index = batch->paths.indexOf(path);
      if (index < 0) {
        index = batch->paths.size();
        batch->paths << path;
      }
      order.emplace_back(path, index);
    }
    batch->results.resize(static_cast<size_t>(batch->paths.size()));
    // The first file alone: a probe decodes a frame as a thumbnail does, so the size of its
    // picture sets how many probes run at once after it, as for the thumbnails (ten 4K files
    // probed eight at once held more than their thumbnails did).
    batch->lanes = parallelLimit();
    batch->takeUntil = std::min<qsizetype>(1, batch->paths.size());
    QCoro::Task<void> firstLane = _probeLane(batch, 0);
    co_await std::move(firstLane);
    // The state holder may have gone meanwhile: then no lane of it starts.
    if (holderAlive(self) && !batch->stopped) {
      batch->takeUntil = batch->paths.size();
      batch->lanes = static_cast<int>(std::min<qsizetype>(batch->lanes, batch->paths.size() - batch->next));
      std::vector<QCoro::Task<void>> lanes;
      for (int i = 0; i < batch->lanes; ++i) lanes.push_back(_probeLane(batch, i));
      for (QCoro::Task<void>& lane : lanes) co_await std::move(lane);
    }
    if (!holderAlive(self)) {
      card->close();
      co_return;
    }
    // Decided in the files' order, so the list keeps it. One file that cannot be read is
    // skipped and counted; it never costs the others. A probe that cannot run at all (the tool
    // is gone) fails the whole add at that file instead.
    for (const auto& [path, index] : order) {
      const ProbeBatch::Result& result = batch->results[static_cast<size_t>(index)];
      if (_isListed(kind, page, path)) continue;
      if (result.error) std::rethrow_exception(result.error);
      if (!result.done) continue;
      if (!result.readable && unnamed.contains(path)) {
        otherKind << path;  // neither its name nor its content makes it media
        continue;
      }
      if (!result.readable) {
        qDebug().noquote() << "input not loaded:" << path << result.why;
        if (result.why.isEmpty()) {
          unreadable << path;
        } else {
          unreadableWhy << QStringLiteral("%1 couldn't be loaded: %2.").arg(QFileInfo(path).fileName(), result.why);
        }
        continue;
      }
      // A media file is of the kind its streams are, whatever its name says.
      if (result.info && MediaKind::of(*result.info) != kind) {
        otherKind << path;
        continue;
      }
      if (kind == InputKind::video) {
        if (tool->acceptsMedia && !tool->acceptsMedia(*result.info)) {
          refused << path;
          continue;
        }
        appendTo(inputVideos[page], std::make_shared<InputVideo>(*result.info, path));
      } else if (kind == InputKind::audio) {
        auto input = std::make_shared<InputAudio>(*result.info, path);
        if (tool->editsTags) input->audioMetadataOptions = AudioMetadataOptions::fromProbe(*result.info, path);
        appendTo(inputAudios[page], std::move(input));
      } else {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        appendTo(inputImages[page],
                 std::make_shared<InputImage>(path, result.size, static_cast<int>(result.image->width),
                                              static_cast<int>(result.image->height), path.mid(dot + 1)));
      }
    }
    co_await pauseFor(500ms);
    card->close();
    if (!holderAlive(self)) co_return;
    if (!unreadable.isEmpty()) {
      shown->showErrorMessage(view.data(), namedFilesMessage(unreadable, QStringLiteral("couldn't be loaded"),
                                                             QStringLiteral("couldn't be loaded")));
    }
    if (!unreadableWhy.isEmpty()) shown->showErrorMessage(view.data(), unreadableWhy.join(QLatin1Char(' ')));
    if (!refused.isEmpty()) {
      shown->showErrorMessage(view.data(), namedFilesMessage(refused, tool->refusedOne, tool->refusedMany));
    }
    if (!otherKind.isEmpty()) {
      // Named in the order given, whether their names or their streams told.
      std::stable_sort(otherKind.begin(), otherKind.end(),
                       [&paths](const QString& a, const QString& b) { return paths.indexOf(a) < paths.indexOf(b); });
      shown->showErrorMessage(view.data(), otherKindMessage(kind, otherKind));
    }
    notify(_keysOfKind(page));
  } catch (...) {
    card->close();
    shown->showErrorMessage(view.data(), kSomethingWentWrong);
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (!holderAlive(self)) co_return;
  if (kind == InputKind::video) runUnawaited(loadThumbnails(page));
  if (kind == InputKind::audio) runUnawaited(loadCovers(page));
}

QCoro::Task<void> InputFiles::_probeLane(std::shared_ptr<ProbeBatch> batch, int lane) {
  QPointer<TaskProviderBase> self(this);
  while (!batch->stopped && batch->next < batch->takeUntil && lane < batch->lanes) {
    const qsizetype index = batch->next++;
    const QString path = batch->paths[index];
    ProbeBatch::Result result;
    const QFileInfo file(path);
    if (file.isFile()) {
      result.size = file.size();
      try {
        if (batch->kind == InputKind::image) {
          QCoro::Task<std::optional<ImageWithSize>> probing = awAddImage(path);
          result.image = co_await std::move(probing);
          // A picture identify measures may still be past what ImageMagick makes (a TIFF):
          // every task on it would fail, so it is refused now, with why.
          std::optional<QSize> measured;
          if (result.image) measured = QSizeF(result.image->width, result.image->height).toSize();
          if (holderAlive(self)) {
            QCoro::Task<QString> asking = _pictureRefusal(path, measured);
            result.why = co_await std::move(asking);
          }
          result.readable = result.image.has_value() && result.why.isEmpty();
        } else {
          QCoro::Task<std::optional<MediaInformation>> probing = worker().getMediaInformation(path);
          result.info = co_await std::move(probing);
          result.readable = result.info.has_value() && MediaKind::of(*result.info).has_value();
          if (result.info) {
            for (const auto& [key, stream] : result.info->videoStreams) {
              batch->lanes = std::min(batch->lanes, thumbnailsAtOnce(stream));
            }
          }
        }
      } catch (...) {
        result.error = std::current_exception();
        batch->stopped = true;
      }
    }
    result.done = true;
    batch->results[static_cast<size_t>(index)] = std::move(result);
    if (!holderAlive(self)) {
      batch->stopped = true;
      co_return;
    }
  }
}

bool InputFiles::_isListed(InputKind kind, const QString& page, const QString& path) const {
  auto listedIn = [&](const auto& map) {
    const auto found = map.find(page);
    return found != map.end() && hasPath(found->second, path);
  };
  switch (kind) {
    case InputKind::video: return listedIn(inputVideos);
    case InputKind::audio: return listedIn(inputAudios);
    case InputKind::image: return listedIn(inputImages);
    case InputKind::project: break;
  }
  return false;
}

void InputFiles::removeInputVideo(const InputVideoList& inputs) {
  const auto found = inputVideos.find(selectedTool);
  if (found != inputVideos.end()) removeById(found->second, inputs);
  notify(_keysOfKind(selectedTool));
}

void InputFiles::removeInputAudios(const InputAudioList& inputs) {
  const auto found = inputAudios.find(selectedTool);
  if (found != inputAudios.end()) removeById(found->second, inputs);
  notify(_keysOfKind(selectedTool));
}

void InputFiles::removeInputImages(const InputImageList& inputs) {
  const auto found = inputImages.find(selectedTool);
  if (found != inputImages.end()) removeById(found->second, inputs);
  notify(_keysOfKind(selectedTool));
}

QCoro::Task<void> InputFiles::loadThumbnails() { return loadThumbnails(selectedTool); }

QCoro::Task<void> InputFiles::loadThumbnails(QString page) {
  const auto found = inputVideos.find(page);
  if (found == inputVideos.end()) co_return;
  auto batch = std::make_shared<PictureBatch>();
  batch->page = page;
  batch->videos = found->second;  // the list as it is now
  // The largest picture still to make sets how many run at once.
  VideoStream largest;
  for (const auto& input : batch->videos) {
    if (input->thumbnailPath) continue;
    for (const auto& [key, stream] : input->mediaInformation.videoStreams) {
      if (thumbnailsAtOnce(stream) < thumbnailsAtOnce(largest)) largest = stream;
    }
  }
  const qsizetype laneCount = std::min<qsizetype>(thumbnailsAtOnce(largest), batch->videos.size());
  std::vector<QCoro::Task<void>> lanes;
  for (qsizetype i = 0; i < laneCount; ++i) lanes.push_back(_thumbnailLane(batch));
  for (QCoro::Task<void>& lane : lanes) co_await std::move(lane);
  if (batch->error) std::rethrow_exception(batch->error);
}

QCoro::Task<void> InputFiles::_thumbnailLane(std::shared_ptr<PictureBatch> batch) {
  QPointer<TaskProviderBase> self(this);
  while (!batch->stopped && batch->next < batch->videos.size()) {
    const std::shared_ptr<InputVideo> input = batch->videos[batch->next++];
    if (input->thumbnailPath) continue;
    if (!stillListed(inputVideos, batch->page, input)) continue;
    QString picture;
    try {
      QCoro::Task<QString> making = inputThumbnail(input->path);
      picture = co_await std::move(making);
    } catch (...) {
      // The worker is gone: the others would fail the same way.
      if (!batch->error) batch->error = std::current_exception();
      batch->stopped = true;
      co_return;
    }
    if (!holderAlive(self)) {
      batch->stopped = true;
      co_return;
    }
    // Set also when the worker made no picture: a tile shows a missing file as no picture.
    input->thumbnailPath = picture;
    notify({input->id});
  }
}

QCoro::Task<void> InputFiles::loadCovers() { return loadCovers(selectedTool); }

QCoro::Task<void> InputFiles::loadCovers(QString page) {
  const auto found = inputAudios.find(page);
  if (found == inputAudios.end()) co_return;
  auto batch = std::make_shared<PictureBatch>();
  batch->page = page;
  batch->audios = found->second;
  const ToolInfo* tool = ToolCatalogue::findByScreen(page);
  batch->metadataPage = tool && tool->editsTags;
  const qsizetype laneCount = std::min<qsizetype>(parallelLimit(), batch->audios.size());
  std::vector<QCoro::Task<void>> lanes;
  for (qsizetype i = 0; i < laneCount; ++i) lanes.push_back(_coverLane(batch));
  for (QCoro::Task<void>& lane : lanes) co_await std::move(lane);
}

QCoro::Task<void> InputFiles::_coverLane(std::shared_ptr<PictureBatch> batch) {
  QPointer<TaskProviderBase> self(this);
  while (!batch->stopped && batch->next < batch->audios.size()) {
    const std::shared_ptr<InputAudio> input = batch->audios[batch->next++];
    if (input->coverPath) continue;
    if (!stillListed(inputAudios, batch->page, input)) continue;
    std::optional<QString> picture;
    try {
      QCoro::Task<std::optional<QString>> copying = inputCover(input->path);
      picture = co_await std::move(copying);
    } catch (...) {
      if (!holderAlive(self)) {
        batch->stopped = true;
        co_return;
      }
      continue;  // one file's cover is not worth stopping the others
    }
    if (!holderAlive(self)) {
      batch->stopped = true;
      co_return;
    }
    if (picture) {
      input->coverPath = *picture;
      if (batch->metadataPage) input->audioMetadataOptions.artworkPath = *picture;
    }
    notify({input->id});
  }
}

QCoro::Task<QString> InputFiles::_pictureRefusal(QString path, std::optional<QSize> measured) {
  QPointer<TaskProviderBase> self(this);
  QSize size = measured.value_or(QSize());
  if (!measured) {
    // Qt reads the size from the header of the formats it knows; ffprobe reads the others.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    size = reader.size();
  }
  if (!size.isValid() || size.isEmpty()) {
    std::optional<MediaInformation> info;
    try {
      QCoro::Task<std::optional<MediaInformation>> probing = worker().getMediaInformation(path);
      info = co_await std::move(probing);
    } catch (const std::exception&) {
      info.reset();  // no reason found: the file is reported as not loaded, as before
    }
    if (!holderAlive(self) || !info) co_return QString();
    const std::optional<QSizeF> probed = info->resolutionSize();
    if (!probed) co_return QString();
    size = probed->toSize();
  }
  QCoro::Task<MagickLimits> reading = MagickLimits::of(TaskHelper::instance().magickPath.value_or(QString()));
  const MagickLimits limits = co_await std::move(reading);
  const QString why = limits.refusal(size);
  if (why.isEmpty()) co_return QString();
  co_return QStringLiteral("it is %1 x %2 pixels, %3").arg(size.width()).arg(size.height()).arg(why);
}

QCoro::Task<void> InputFiles::pruneThumbnails() {
  QPointer<TaskProviderBase> self(this);
  const QDateTime began = Thumbnails::pruneBegins();
  QCoro::Task<QSet<QString>> reading = Cache::database().pictureNamesInUse();
  QSet<QString> named = co_await std::move(reading);
  if (!holderAlive(self)) co_return;
  const auto name = [&named](const std::optional<QString>& path) {
    if (path) named.insert(QFileInfo(*path).fileName());
  };
  for (const auto& [page, list] : inputVideos) {
    for (const auto& input : list) name(input->thumbnailPath);
  }
  for (const auto& [page, list] : inputAudios) {
    for (const auto& input : list) {
      name(input->coverPath);
      name(input->audioMetadataOptions.artworkPath);
    }
  }
  for (const auto& record : outputs) name(record->thumbnailPath);
  Thumbnails::removeUnnamed(named, began);
}

QCoro::Task<std::optional<ImageWithSize>> InputFiles::awAddImage(QString path) {
  // ImageMagick reads what the image tools will read (HEIC included, which ffprobe cannot);
  // ffprobe stays the reader only while no magick is set up on this thread.
  QPointer<TaskProviderBase> self(this);
  bool identified = false;
  std::optional<QSize> picture;
  try {
    QCoro::Task<std::optional<QSize>> reading = ImageSizeReader::read(path);
    picture = co_await std::move(reading);
    identified = true;
  } catch (const std::exception&) {
    identified = false;
  }
  if (identified) {
    if (!picture) co_return std::nullopt;
    co_return ImageWithSize{path, double(picture->width()), double(picture->height())};
  }
  // The holder may have gone while ImageMagick read (the user quit during an add).
  if (!holderAlive(self)) co_return std::nullopt;
  QCoro::Task<std::optional<MediaInformation>> probing = worker().getMediaInformation(path);
  const std::optional<MediaInformation> info = co_await std::move(probing);
  if (!info) co_return std::nullopt;
  const std::optional<QSizeF> size = info->resolutionSize();
  // ffprobe takes any file named .png for a picture of 0 by 0: that is no size either.
  if (!size || size->isEmpty()) co_return std::nullopt;
  co_return ImageWithSize{path, size->width(), size->height()};
}
