#include "providers/input_files.h"

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "arun_tasks/run_task_worker.h"
#include "providers/feedback.h"
#include "utils/error_catcher/error_catcher.h"

namespace {

using namespace std::chrono_literals;

const QStringList kVideoExtensions = {".mp4", ".mkv", ".avi", ".mov", ".flv", ".webm", ".wmv", ".mpg", ".mpeg", ".3gp"};
const QStringList kAudioExtensions = {".mp3", ".aac", ".ogg", ".wma", ".opus", ".wav", ".flac", ".alac", ".ape",
                                      ".aiff", ".dsf", ".dff", ".m4a", ".mka", ".midi", ".mid", ".ra", ".ram"};
const QStringList kImageExtensions = {".jpg", ".jpeg", ".png", ".webp", ".bmp", ".tiff", ".heic"};
const QStringList kGifExtensions = {".gif"};

const QStringList kVideoAddKeys = {"videoConverter", "videoCompressor", "videoChangeSpeed", "videoAudioExtractor",
                                   "videoGifMaker",  "videoMerger",     "videoResizer",     "videoFlipRotate"};
const QStringList kVideoRemoveKeys = {"videoCompressor", "videoAudioExtractor", "videoGifMaker",   "videoConverter",
                                      "videoMerger",     "videoResizer",        "videoFlipRotate", "videoChangeSpeed"};
const QStringList kImageAddKeys = {"imageCompressor", "imageConverter", "imageCropFlipRotate", "imageResizer",
                                   "gifimageCompressor"};
const QStringList kImageRemoveKeys = {"imageConverter", "imageCompressor", "imageCropFlipRotate", "imageResizer",
                                      "gifimageCompressor"};

const QString kSomethingWentWrong = QStringLiteral("Something went wrong");

bool alive(const QPointer<TaskProviderBase>& self) { return self && !self->isDisposed(); }

// "." and the lower-cased text after the last point of the whole path.
QString dottedExtension(const QString& path) { return QLatin1Char('.') + path.section(QLatin1Char('.'), -1).toLower(); }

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

std::optional<QString> tagText(const Json& tags, const char* key) {
  if (!tags.is_object()) return std::nullopt;
  const auto found = tags.find(key);
  if (found == tags.end()) return std::nullopt;
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  if (found->is_number()) return QString::fromStdString(found->dump());
  return std::nullopt;
}

// "3/12" -> "3" and "12"; "3" -> "3" and nothing.
std::pair<std::optional<QString>, std::optional<QString>> splitAtSlash(const std::optional<QString>& tag) {
  if (!tag) return {std::nullopt, std::nullopt};
  const QStringList parts = tag->split(QLatin1Char('/'));
  return {parts.value(0), parts.size() > 1 ? std::optional<QString>(parts[1]) : std::nullopt};
}

}  // namespace

bool InputFiles::isVideoFile(const QString& path) { return kVideoExtensions.contains(dottedExtension(path)); }

bool InputFiles::isAudioFile(const QString& path) { return kAudioExtensions.contains(dottedExtension(path)); }

bool InputFiles::isImageFile(const QString& path) const { return isImageFileOn(path, selectedTool); }

bool InputFiles::isImageFileOn(const QString& path, const QString& page) {
  const QStringList& accepted = page == QLatin1String("gifimageCompressor") ? kGifExtensions : kImageExtensions;
  return accepted.contains(dottedExtension(path));
}

QCoro::Task<void> InputFiles::addInputVideos(QStringList paths, QWidget* context) {
  QPointer<TaskProviderBase> self(this);
  const QPointer<QWidget> view(context);
  const std::shared_ptr<Feedback> shown = feedbackHandle();
  const QString page = selectedTool;  // the page this add belongs to, whatever opens meanwhile
  const bool extractor = page == QLatin1String("videoAudioExtractor");
  inputVideos.try_emplace(page);
  const std::unique_ptr<LoadingCard> card =
      shown->showLoading(view.data(), QStringLiteral("Loading..."), gathering(paths.size()));
  int notVideo = 0;
  int withoutAudio = 0;
  try {
    for (const QString& path : paths) {
      if (hasPath(inputVideos[page], path)) continue;
      if (!isVideoFile(path)) {
        ++notVideo;
        continue;
      }
      const std::optional<MediaInformation> info = co_await worker().getMediaInformation(path);
      if (!alive(self)) {
        card->close();
        co_return;
      }
      if (!info) throw std::runtime_error("No media information for " + path.toStdString());
      auto input = std::make_shared<InputVideo>(*info, path);
      InputVideoList list = inputVideos[page];
      list.append(input);
      inputVideos[page] = list;
      if (extractor && !info->hasAudio()) {
        inputVideos[page].removeOne(input);
        ++withoutAudio;
      }
    }
    co_await pauseFor(500ms);
    card->close();
    if (!alive(self)) co_return;
    if (extractor && withoutAudio > 0) {
      shown->showErrorMessage(view.data(), QString::number(withoutAudio) + QStringLiteral(" file(s) doesn't have audio."));
    }
    if (notVideo > 0) {
      shown->showErrorMessage(view.data(), QString::number(notVideo) + QStringLiteral(" file(s) is not a video file."));
    }
    notify(kVideoAddKeys + QStringList{page});
  } catch (...) {
    card->close();
    shown->showErrorMessage(view.data(), kSomethingWentWrong);
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (alive(self)) runUnawaited(loadThumbnails(page));
}

QCoro::Task<void> InputFiles::addInputAudios(QStringList paths, QWidget* context) {
  QPointer<TaskProviderBase> self(this);
  const QPointer<QWidget> view(context);
  const std::shared_ptr<Feedback> shown = feedbackHandle();
  const QString page = selectedTool;
  const bool metadataPage = page == QLatin1String("audioMetadata");
  inputAudios.try_emplace(page);
  const std::unique_ptr<LoadingCard> card =
      shown->showLoading(view.data(), QStringLiteral("Loading..."), gathering(paths.size()));
  int notAudio = 0;
  try {
    for (const QString& path : paths) {
      if (hasPath(inputAudios[page], path)) continue;
      if (!isAudioFile(path)) {
        ++notAudio;
        continue;
      }
      const std::optional<MediaInformation> info = co_await worker().getMediaInformation(path);
      if (!alive(self)) {
        card->close();
        co_return;
      }
      if (!info) throw std::runtime_error("No media information for " + path.toStdString());
      auto input = std::make_shared<InputAudio>(*info, path);
      if (metadataPage) input->audioMetadataOptions = metadataFromProbe(*info, path);
      InputAudioList list = inputAudios[page];
      list.append(input);
      inputAudios[page] = list;
    }
    co_await pauseFor(500ms);
    card->close();
    if (!alive(self)) co_return;
    if (notAudio > 0) {
      shown->showErrorMessage(view.data(), QString::number(notAudio) + QStringLiteral(" file(s) is not an audio file."));
    }
    notify({QStringLiteral("audioConverter"), page});
  } catch (...) {
    card->close();
    shown->showErrorMessage(view.data(), kSomethingWentWrong);
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (alive(self)) runUnawaited(loadCovers(page));
}

QCoro::Task<void> InputFiles::addInputImages(QStringList paths, QWidget* context) {
  QPointer<TaskProviderBase> self(this);
  const QPointer<QWidget> view(context);
  const std::shared_ptr<Feedback> shown = feedbackHandle();
  const QString page = selectedTool;
  inputImages.try_emplace(page);
  const std::unique_ptr<LoadingCard> card =
      shown->showLoading(view.data(), QStringLiteral("Loading..."), gathering(paths.size()));
  int notImage = 0;
  int notLoadable = 0;
  try {
    for (const QString& path : paths) {
      if (hasPath(inputImages[page], path)) continue;
      if (!isImageFileOn(path, page)) {
        ++notImage;
        continue;
      }
      std::optional<ImageWithSize> image;
      std::int64_t size = 0;
      std::exception_ptr failure;
      try {
        const QFileInfo file(path);
        if (!file.isFile()) throw std::runtime_error("Cannot read the size of " + path.toStdString());
        size = file.size();
        image = co_await awAddImage(path);
        if (!image) throw std::runtime_error("No picture size for " + path.toStdString());
      } catch (...) {
        failure = std::current_exception();
      }
      if (!alive(self)) {
        card->close();
        co_return;
      }
      if (failure) {
        qDebug().noquote() << "image not loaded:" << exceptionText(failure);
        ++notLoadable;
        continue;
      }
      const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
      auto input = std::make_shared<InputImage>(path, size, static_cast<int>(image->width),
                                                static_cast<int>(image->height), path.mid(dot + 1));
      InputImageList list = inputImages[page];
      list.append(input);
      inputImages[page] = list;
    }
    co_await pauseFor(500ms);
    card->close();
    if (!alive(self)) co_return;
    if (notLoadable > 0) {
      shown->showErrorMessage(view.data(), QString::number(notLoadable) + QStringLiteral(" file(s) couldn't be loaded."));
    }
    if (notImage > 0) {
      shown->showErrorMessage(view.data(), QString::number(notImage) + QStringLiteral(" file(s) is not a Image file."));
    }
    notify(kImageAddKeys + QStringList{page});
  } catch (...) {
    card->close();
    shown->showErrorMessage(view.data(), kSomethingWentWrong);
    ErrorCatcher::instance().reportException(std::current_exception());
  }
}

void InputFiles::removeInputVideo(const InputVideoList& inputs) {
  const auto found = inputVideos.find(selectedTool);
  if (found != inputVideos.end()) removeById(found->second, inputs);
  notify(kVideoRemoveKeys);
}

void InputFiles::removeInputAudios(const InputAudioList& inputs) {
  const auto found = inputAudios.find(selectedTool);
  if (found != inputAudios.end()) removeById(found->second, inputs);
  notify({QStringLiteral("audioConverter"), selectedTool});
}

void InputFiles::removeInputImages(const InputImageList& inputs) {
  const auto found = inputImages.find(selectedTool);
  if (found != inputImages.end()) removeById(found->second, inputs);
  notify(kImageRemoveKeys + QStringList{selectedTool});
}

QCoro::Task<void> InputFiles::loadThumbnails() { return loadThumbnails(selectedTool); }

QCoro::Task<void> InputFiles::loadThumbnails(QString page) {
  QPointer<TaskProviderBase> self(this);
  const auto found = inputVideos.find(page);
  if (found == inputVideos.end()) co_return;
  const InputVideoList inputs = found->second;  // the list as it is now
  for (const auto& input : inputs) {
    if (input->thumbnailPath) continue;
    if (!stillListed(inputVideos, page, input)) continue;
    const QString picture = thumbnailPathFor(input->path, input->id);
    co_await worker().generateThumbnail(input->path, picture);
    if (!alive(self)) co_return;
    // Set also when the worker made no picture: a tile shows a missing file as no picture.
    input->thumbnailPath = picture;
    notify({input->id});
  }
}

QCoro::Task<void> InputFiles::loadCovers() { return loadCovers(selectedTool); }

QCoro::Task<void> InputFiles::loadCovers(QString page) {
  QPointer<TaskProviderBase> self(this);
  const auto found = inputAudios.find(page);
  if (found == inputAudios.end()) co_return;
  const InputAudioList inputs = found->second;
  const bool metadataPage = page == QLatin1String("audioMetadata");
  for (const auto& input : inputs) {
    if (input->coverPath) continue;
    if (!stillListed(inputAudios, page, input)) continue;
    const QString picture = thumbnailPathFor(input->path, input->id);
    bool copied = false;
    try {
      copied = co_await worker().generatetAlbumCover(input->path, picture);
    } catch (...) {
      if (!alive(self)) co_return;
      continue;  // one file's cover is not worth stopping the others
    }
    if (!alive(self)) co_return;
    if (copied) {
      input->coverPath = picture;
      if (metadataPage) input->audioMetadataOptions.artworkPath = picture;
    }
    notify({input->id});
  }
}

QCoro::Task<std::optional<ImageWithSize>> InputFiles::awAddImage(QString path) {
  const std::optional<MediaInformation> info = co_await worker().getMediaInformation(path);
  if (!info) co_return std::nullopt;
  const std::optional<QSizeF> size = info->resolutionSize();
  // ffprobe takes any file named .png for a picture of 0 by 0: that is no size either.
  if (!size || size->isEmpty()) co_return std::nullopt;
  co_return ImageWithSize{path, size->width(), size->height()};
}

AudioMetadataOptions InputFiles::metadataFromProbe(const MediaInformation& info, const QString& path) {
  const Json& tags = info.fileFormatInfo.tags;
  AudioMetadataOptions options;
  options.title = QFileInfo(path).completeBaseName();
  options.artist = tagText(tags, "artist");
  options.album = tagText(tags, "album");
  options.albumArtist = tagText(tags, "album_artist");
  options.genre = tagText(tags, "genre");
  options.year = tagText(tags, "year");
  std::tie(options.track, options.totalTrackNo) = splitAtSlash(tagText(tags, "track"));
  std::tie(options.tpaDiskNo, options.tpaTotalDisks) = splitAtSlash(tagText(tags, "TPA"));
  options.tcm = tagText(tags, "TCM");
  options.comment = tagText(tags, "comment");
  return options;
}
