/*
 * Works out what kind of file was opened, builds its input record and hands that record to the
 * queue with one tool. loadFile() goes from name tests to probed streams to a record, then, if the
 * state still exists, clears isLoading and emits `changed` once, on success and on failure alike.
 * The trim range lives apart from the record: setTrim() and clearTrim() touch only the range, and
 * start() writes it into the chosen tool's options just before queueing. Loading is a coroutine,
 * so this object and the provider are tracked by QPointer and checked again after a wait.
 */
#include "screens/opened_file/opened_file_dialog_state.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <QFileInfo>
#include <QWidget>

#include "models/media_kind.h"
#include "models/tool_catalogue.h"
#include "providers/input_files.h"
#include "providers/task_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/get_edit_info.h"
#include "worker/run_task_worker.h"

namespace {

using Duration = OpenedFileDialogState::Duration;

// Returned rather than thrown, so each call site reads as a `throw`. The text goes to the error
// report only; the dialog shows loadErrorText().
std::runtime_error notReadable(const QString& path, const char* what) {
  return std::runtime_error("The opened file " + path.toStdString() + " cannot be loaded: " + what);
}

// Sets or clears the trim of one options record.
template <class Options>
void writeRange(Options& options, std::optional<Duration> start, std::optional<Duration> end) {
  // Empty values are written too: they wipe a range left by an earlier start with the same tool.
  options.start = start;
  options.end = end;
}

}  // namespace

QString OpenedFileDialogState::fileTypeText(FileType type) {
  switch (type) {
    case FileType::video:
      return QStringLiteral("_FileType.video");
    case FileType::audio:
      return QStringLiteral("_FileType.audio");
    case FileType::image:
      return QStringLiteral("_FileType.image");
    case FileType::gif:
      return QStringLiteral("_FileType.gif");
  }
  // Reached only by a value outside the enum, as the switch covers each named one.
  return {};
}

// The tests do not exclude each other: "a.gif" on the GIF compressor's page passes both the image
// and the GIF test. Callers settle such overlaps by order.
OpenedFileDialogState::KindTests OpenedFileDialogState::kindTestsOf(const QString& path, const QString& selectedTool) {
  KindTests tests;
  tests.video = InputFiles::isVideoFile(path);
  tests.audio = InputFiles::isAudioFile(path);
  tests.image = InputFiles::isImageFileOn(path, selectedTool);
  // Exactly ".gif": an upper-case extension is taken only where the image test takes it.
  tests.gif = path.endsWith(QLatin1String(".gif"));
  return tests;
}

std::optional<OpenedFileDialogState::FileType> OpenedFileDialogState::kindOf(const QString& path,
                                                                             const QString& selectedTool,
                                                                             std::optional<InputKind> streams) {
  const KindTests tests = kindTestsOf(path, selectedTool);
  std::optional<FileType> kind;
  // An empty `streams` equals neither value, so "song.mp3" without a probe gets no kind here. The
  // plain `if`s, without `else`, are what lets a later match win: "a.gif" passing both last tests
  // becomes image, then gif.
  if ((tests.video || tests.audio) && streams == InputKind::video) kind = FileType::video;
  if ((tests.video || tests.audio) && streams == InputKind::audio) kind = FileType::audio;
  if (tests.image) kind = FileType::image;
  if (tests.gif) kind = FileType::gif;
  return kind;
}

namespace {

// The tools are listed by their catalogue names, as in the sidebar.
QString catalogueNameOf(TaskFrom from) { return ToolCatalogue::find(from)->name; }

}  // namespace

const std::vector<OpenedFileDialogState::ToolRow>& OpenedFileDialogState::toolRowsOf(FileType type) {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. Each origin listed must be in the catalogue, because catalogueNameOf() uses the lookup
  // result without a check.
  static const std::vector<ToolRow> video = {
      {catalogueNameOf(TaskFrom::videoCompressor), StockIcon::compress, TaskFrom::videoCompressor},
      {catalogueNameOf(TaskFrom::videoConverter), StockIcon::loop, TaskFrom::videoConverter},
      {catalogueNameOf(TaskFrom::videoResizer), Icon::code(59932), TaskFrom::videoResizer},
      {catalogueNameOf(TaskFrom::videoFlipRotate), Icon::code(59959), TaskFrom::videoFlipRotate},
      {catalogueNameOf(TaskFrom::videoChangeSpeed), StockIcon::speed, TaskFrom::videoChangeSpeed},
      {catalogueNameOf(TaskFrom::gifMaker), Icon::code(59034), TaskFrom::gifMaker},
      {catalogueNameOf(TaskFrom::audioExtractor), Icon::code(59475), TaskFrom::audioExtractor},
  };
  static const std::vector<ToolRow> audio = {
      {catalogueNameOf(TaskFrom::audioConverter), StockIcon::loop, TaskFrom::audioConverter},
      {catalogueNameOf(TaskFrom::audioWaveformVideo), Icon::code(63563), TaskFrom::audioWaveformVideo},
  };
  static const std::vector<ToolRow> image = {
      {catalogueNameOf(TaskFrom::imageConverter), StockIcon::loop, TaskFrom::imageConverter},
      {catalogueNameOf(TaskFrom::imageCompressor), StockIcon::compress, TaskFrom::imageCompressor},
      {catalogueNameOf(TaskFrom::imageResizer), Icon::code(59932), TaskFrom::imageResizer},
  };
  static const std::vector<ToolRow> gif = {
      {catalogueNameOf(TaskFrom::gifCompressor), StockIcon::compress, TaskFrom::gifCompressor},
  };
  switch (type) {
    case FileType::video:
      return video;
    case FileType::audio:
      return audio;
    case FileType::image:
      return image;
    case FileType::gif:
      return gif;
  }
  // Only a value outside the enum gets here; a reference must still be returned.
  return image;
}

QString OpenedFileDialogState::toolsHeadingOf(std::optional<FileType> type) {
  // Comparing an empty optional with a value is false, so a file without a kind falls through to
  // the image heading, as image and GIF do.
  if (type == FileType::video) return QStringLiteral("Video Tool(s)");
  if (type == FileType::audio) return QStringLiteral("Audio Tool(s)");
  return QStringLiteral("Image Tool(s)");
}

// The leading `::` picks the free function; without it the name would resolve to this member,
// which would call itself.
QString OpenedFileDialogState::getEditInfo(const InputImage& image) { return ::getEditInfo(image); }

QString OpenedFileDialogState::loadErrorText() { return QStringLiteral("This file couldn't be loaded."); }

// Does not start the load; loadFile() has to be called. A null provider is accepted here and turns
// into a failed load there.
OpenedFileDialogState::OpenedFileDialogState(QString path, TaskProvider* provider, QObject* parent)
    : QObject(parent), filepath(std::move(path)), _provider(provider) {}

OpenedFileDialogState::~OpenedFileDialogState() = default;

QCoro::Task<void> OpenedFileDialogState::loadFile() {
  // Every step re-checks `self`: the dialog may be closed while the worker probes.
  const QPointer<OpenedFileDialogState> self(this);
  // Local copies live in the coroutine's frame, so they stay usable after a wait even when this
  // object is gone.
  const QPointer<TaskProvider> state = _provider;
  const QString path = filepath;
  std::exception_ptr failure;
  try {
    if (!state) throw notReadable(path, "no state holder");
    // Read once, so the tests here and kindOf() after the probe judge the name by the same tool
    // page even if the user switches pages meanwhile.
    const QString selectedTool = state->selectedTool;
    const KindTests tests = kindTestsOf(path, selectedTool);
    if (tests.video || tests.audio) {
      // The name only says the file may be media: its streams say which kind.
      QCoro::Task<std::optional<MediaInformation>> probing = state->worker().getMediaInformation(path);
      const std::optional<MediaInformation> info = co_await std::move(probing);
      if (!self) co_return;
      if (!info) throw notReadable(path, "ffprobe gave no information");
      const std::optional<InputKind> streams = MediaKind::of(*info);
      if (!streams) throw notReadable(path, "it has neither sound nor a picture");
      // A media name whose streams are only a picture would get neither a video nor an audio
      // record, so it ends as a failure.
      if (*streams == InputKind::image) throw notReadable(path, "it is a picture under a media name");
      fileType = kindOf(path, selectedTool, streams);
      if (*streams == InputKind::video) {
        inputVideo = std::make_shared<InputVideo>(*info, path);
        // Checked again because the provider may have been destroyed during the probe.
        if (!state) throw notReadable(path, "no state holder");
        QCoro::Task<QString> making = state->inputThumbnail(path);
        const QString picture = co_await std::move(making);
        if (!self) co_return;
        // Set whether or not a picture was written: the tile shows a missing one as none.
        inputVideo->thumbnailPath = picture;
      } else {
        inputAudio = std::make_shared<InputAudio>(*info, path);
        if (!state) throw notReadable(path, "no state holder");
        QCoro::Task<std::optional<QString>> copying = state->inputCover(path);
        const std::optional<QString> cover = co_await std::move(copying);
        if (!self) co_return;
        inputAudio->coverPath = cover;
      }
    }
    // Not an `else`: this follows the order of kindOf(), so an image match replaces a media kind
    // set above. When no test passes at all, the load ends without an error and without a kind.
    if (tests.image) {
      fileType = FileType::image;
      QCoro::Task<std::shared_ptr<InputImage>> reading = _makeImage(state);
      // Awaited into a local first: the member may be written only once `self` is known to be
      // alive.
      std::shared_ptr<InputImage> image = co_await std::move(reading);
      if (!self) co_return;
      inputImage = std::move(image);
    }
    // A name that passed the image test as well is read a second time here, and its kind changes
    // from image to gif.
    if (tests.gif) {
      fileType = FileType::gif;
      QCoro::Task<std::shared_ptr<InputImage>> reading = _makeImage(state);
      std::shared_ptr<InputImage> image = co_await std::move(reading);
      if (!self) co_return;
      inputImage = std::move(image);
    }
  } catch (...) {
    // Only stored here, since the exception may arrive after the state was destroyed. The `self`
    // check that follows drops it in that case, before a member is touched.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // No half-made record stays behind a failed load: the dialog offers nothing for it.
    fileType.reset();
    inputVideo.reset();
    inputAudio.reset();
    inputImage.reset();
    loadError = loadErrorText();
    ErrorCatcher::instance().reportException(failure);
  }
  // Cleared after the records or the error are in place, so a listener on `changed` finds the
  // final result.
  isLoading = false;
  emit changed();
}

// `state` is taken by value so that the coroutine owns its copy. After the wait only locals are
// used, which lets this finish even if the dialog was closed.
QCoro::Task<std::shared_ptr<InputImage>> OpenedFileDialogState::_makeImage(QPointer<TaskProvider> state) {
  const QString path = filepath;
  const QFileInfo file(path);
  // Also false for a folder or a path that no longer exists.
  if (!file.isFile()) throw notReadable(path, "not a readable file");
  const qint64 size = file.size();
  if (!state) throw notReadable(path, "no state holder");
  QCoro::Task<std::optional<ImageWithSize>> reading = state->awAddImage(path);
  const std::optional<ImageWithSize> picture = co_await std::move(reading);
  if (!picture) throw notReadable(path, "its picture size cannot be read");
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // The extension goes in without its dot: for "pic.v2.png" the last dot is at 6, and mid(7) gives
  // "png".
  co_return std::make_shared<InputImage>(path, size, static_cast<int>(picture->width),
                                         static_cast<int>(picture->height), path.mid(dot + 1));
}

// Both ends are set before the single `changed`, so no listener sees half a range. They are stored
// as given, and the input record stays as it is until start().
void OpenedFileDialogState::setTrim(Duration start, Duration end) {
  trimStart = start;
  trimEnd = end;
  emit changed();
}

void OpenedFileDialogState::clearTrim() {
  trimStart.reset();
  trimEnd.reset();
  emit changed();
}

OpenedFileDialogState::Duration OpenedFileDialogState::fileDuration() const {
  // Before a media record exists and after a failed load both pointers are empty, which gives 0.
  if (inputVideo) return inputVideo->mediaInformation.duration();
  if (inputAudio) return inputAudio->mediaInformation.duration();
  return Duration(0);
}

void OpenedFileDialogState::_writeTrim(TaskFrom from) {
  // The range shown is the range queued: a cleared range also leaves the record untrimmed.
  const std::optional<Duration> start = hasTrim() ? trimStart : std::nullopt;
  // Both ends go through hasTrim(), so a start of 2 s with no end is written as no range rather
  // than as an open one.
  const std::optional<Duration> end = hasTrim() ? trimEnd : std::nullopt;
  if (inputVideo && fileType == FileType::video) {
    InputVideo& v = *inputVideo;
    // Each tool trims from its own options, so only those of `from` are written. Another tool's
    // options are brought up to date when it is started itself; an origin that is not listed
    // changes nothing.
    switch (from) {
      case TaskFrom::videoCompressor:
        writeRange(v.compressorOptions, start, end);
        break;
      case TaskFrom::videoConverter:
        writeRange(v.converterOptions, start, end);
        break;
      case TaskFrom::videoResizer:
        writeRange(v.videoReSizerOptions, start, end);
        break;
      case TaskFrom::videoFlipRotate:
        writeRange(v.videoFlipRotateOptions, start, end);
        break;
      case TaskFrom::videoChangeSpeed:
        writeRange(v.changeSpeedOptions, start, end);
        break;
      case TaskFrom::gifMaker:
        writeRange(v.gifMakerOptions, start, end);
        break;
      case TaskFrom::audioExtractor:
        writeRange(v.audioExtractorOptions, start, end);
        break;
      default:
        break;
    }
  }
  if (inputAudio && fileType == FileType::audio) {
    InputAudio& a = *inputAudio;
    switch (from) {
      case TaskFrom::audioConverter:
        writeRange(a.converterOptions, start, end);
        break;
      case TaskFrom::audioWaveformVideo:
        writeRange(a.audioWaveformOptions, start, end);
        break;
      default:
        break;
    }
  }
}

void OpenedFileDialogState::start(TaskFrom from, QWidget* context) {
  TaskProvider* state = _provider.data();
  // Without a provider or a known kind there is nothing to queue, and the call does nothing.
  if (!state || !fileType) return;
  // Has to come before addToQueue(), which receives the record these options belong to.
  _writeTrim(from);
  switch (*fileType) {
    case FileType::video:
      if (inputVideo) state->addToQueue(InputVideoList{inputVideo}, context, from);
      break;
    case FileType::audio:
      if (inputAudio) state->addToQueue(InputAudioList{inputAudio}, context, from);
      break;
    case FileType::image:
    // Both kinds keep their record in inputImage. _writeTrim() has no branch for them, so a range
    // never reaches an image.
    case FileType::gif:
      if (inputImage) state->addToQueue(InputImageList{inputImage}, context, from);
      break;
  }
}
