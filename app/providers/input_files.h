#pragma once

#include <memory>
#include <optional>

#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/image_with_size.h"
#include "providers/task_base.h"

class QWidget;
class VideoStream;
struct ToolInfo;
enum class InputKind;

// The input lists of the tool pages: extension tests (a first guess: a file whose name tells no
// kind is probed, and its streams decide), probing new files through the worker,
// the toasts of what was skipped, thumbnails and covers, removal. An add works on the page
// that was open when it started, even when the user opens another page while it probes.
// Probes, thumbnails and covers run several at once (at most parallelLimit() per operation;
// probes and thumbnails of large pictures fewer, see thumbnailsAtOnce(); the first probe alone,
// to learn the size); the list keeps the order the files were given in.
class InputFiles : public TaskProviderBase {
 public:
  using TaskProviderBase::TaskProviderBase;

  // A point and the lower-cased text after the file name's last point, among the kind's
  // extensions.
  static bool isVideoFile(const QString& path);
  static bool isAudioFile(const QString& path);
  // Only ".gif" on the GIF compressor page, the still-image extensions on any other page.
  bool isImageFile(const QString& path) const;
  static bool isImageFileOn(const QString& path, const QString& page);

  // Adds `paths` to the open page's list, by the kind of input its tool takes: files of another
  // kind, files that cannot be read and files the tool refuses are skipped and counted in one
  // toast each; the others are added in order. Complete when the new inputs are in the list and
  // the toasts are shown; thumbnails and covers are made afterwards without the caller waiting.
  // Never fails.
  QCoro::Task<void> addInputs(QStringList paths, QWidget* context);
  // The same, for callers that know the kind.
  QCoro::Task<void> addInputVideos(QStringList paths, QWidget* context) { return addInputs(std::move(paths), context); }
  QCoro::Task<void> addInputAudios(QStringList paths, QWidget* context) { return addInputs(std::move(paths), context); }
  QCoro::Task<void> addInputImages(QStringList paths, QWidget* context) { return addInputs(std::move(paths), context); }

  // Take the given records out of the open page's list (no file is touched) and notify.
  void removeInputVideo(const InputVideoList& inputs);
  void removeInputAudios(const InputAudioList& inputs);
  void removeInputImages(const InputImageList& inputs);

  // One picture at a time for the inputs of a page's list that have none yet (the open page
  // when no page is given). Inputs removed from the list meanwhile are skipped.
  QCoro::Task<void> loadThumbnails();
  QCoro::Task<void> loadThumbnails(QString page);
  QCoro::Task<void> loadCovers();
  QCoro::Task<void> loadCovers(QString page);

  // Deletes the pictures in the thumbnails folder that nothing names any more: no history row,
  // saved playground, input of any page or task record of this run. Pictures written since the
  // prune began (an add under way) and files other than pictures (waveform caches) stay.
  QCoro::Task<void> pruneThumbnails();

  // The path with the size of its first video stream, or nothing when the probe gives no size
  // (or an empty one).
  QCoro::Task<std::optional<ImageWithSize>> awAddImage(QString path);

  // How many probes (or covers) one operation runs at once at most: the core count.
  static int parallelLimit();
  // How many thumbnails run at once when the largest picture among them is `video`: as many as
  // fit in the memory set aside for them, at least one and at most parallelLimit().
  static int thumbnailsAtOnce(const VideoStream& video);

 private:
  struct ProbeBatch;
  struct PictureBatch;
  // Each lane takes the batch's next file until none is left or the batch stops; an operation
  // starts parallelLimit() lanes and waits for all of them. Lanes never throw: a failure is kept
  // in the batch for the operation to handle in the files' order. A probe lane numbered `lane`
  // stops once the pictures probed so far allow fewer lanes than that.
  QCoro::Task<void> _probeLane(std::shared_ptr<ProbeBatch> batch, int lane);
  QCoro::Task<void> _thumbnailLane(std::shared_ptr<PictureBatch> batch);
  QCoro::Task<void> _coverLane(std::shared_ptr<PictureBatch> batch);
  // Why ImageMagick cannot load the picture at `path` (of the `measured` size, when known):
  // "it is W x H pixels," and the limit of the configured ImageMagick that its size passes.
  // Empty when it can, or when its size cannot be read.
  QCoro::Task<QString> _pictureRefusal(QString path, std::optional<QSize> measured);
  // Whether `page`'s list holds `path`.
  bool _isListed(InputKind kind, const QString& page, const QString& path) const;

  // The keys an add or a removal on `page` notifies: every tool of the page's input kind.
  static QStringList _keysOfKind(const QString& page);
};
