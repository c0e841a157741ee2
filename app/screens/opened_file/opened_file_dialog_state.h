#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "models/task_enums.h"
#include "models/tool_catalogue.h"
#include "providers/task_provider.h"
#include "widgets/icons.h"

class QWidget;

// The state of the dialog offering one file opened with the program: what the file is, its own
// input record (never added to a tool page's list), the trim range chosen in the trim editor and
// the queueing of the file with one tool. It reads the state holder without listening to it.
//
// Loading -> loaded (with a kind, without one, or failed); `changed` follows every change the
// dialog shows.
class OpenedFileDialogState : public QObject {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;

  // The kinds the dialog tells apart.
  enum class FileType { video, audio, image, gif };
  // "_FileType." and the value's name.
  static QString fileTypeText(FileType type);

  // Which of the four kind tests `path` passes while `selectedTool` is the open tool page: the
  // video and audio extensions, the image extensions of that page (".gif" alone on the GIF
  // compressor's), and a name ending exactly in ".gif".
  struct KindTests {
    bool video = false;
    bool audio = false;
    bool image = false;
    bool gif = false;
  };
  static KindTests kindTestsOf(const QString& path, const QString& selectedTool);
  // The kind the tests end in: they run in that order and a later match replaces an earlier one.
  // A name of either media list is the kind its probed `streams` are (an audio-only ".webm" is
  // audio, an ".mp3"'s cover is no video), and no media kind without them.
  static std::optional<FileType> kindOf(const QString& path, const QString& selectedTool,
                                        std::optional<InputKind> streams = std::nullopt);

  // One tool row of a kind: its title, icon and the origin its "Start" queues with.
  struct ToolRow {
    QString title;
    Icon icon;
    TaskFrom from = TaskFrom::all;
  };
  // The rows of `type`, in the order they are shown.
  static const std::vector<ToolRow>& toolRowsOf(FileType type);
  // The heading over the rows ("Video Tool(s)", "Audio Tool(s)", else "Image Tool(s)").
  static QString toolsHeadingOf(std::optional<FileType> type);

  // The summary of the image editor's edits on `image` ("APPLIED: CROP, ROTATE", or "").
  static QString getEditInfo(const InputImage& image);

  // The text shown instead of the tools when the file cannot be loaded.
  static QString loadErrorText();

  OpenedFileDialogState(QString filepath, TaskProvider* provider, QObject* parent = nullptr);
  ~OpenedFileDialogState() override;

  const QString filepath;

  bool isLoading = true;
  std::shared_ptr<InputVideo> inputVideo;
  std::shared_ptr<InputAudio> inputAudio;
  std::shared_ptr<InputImage> inputImage;
  std::optional<FileType> fileType;
  std::optional<Duration> trimStart;
  std::optional<Duration> trimEnd;
  // Set when the load failed: the dialog shows it rather than loading forever.
  std::optional<QString> loadError;

  // Probes the file and makes its record by kind, then ends the loading. Never fails: a file
  // that cannot be read ends the load with `loadError` set (and the failure reported). Once the
  // state is gone, nothing of it is touched again.
  QCoro::Task<void> loadFile();

  // The range is present only when both ends are set.
  bool hasTrim() const { return trimStart.has_value() && trimEnd.has_value(); }
  // The trim editor's Done.
  void setTrim(Duration start, Duration end);
  // The range's clear button.
  void clearTrim();
  // The probed duration of the video or audio record (0 without one).
  Duration fileDuration() const;

  // Writes the present range (or no range) into the record the tool `from` trims with, then
  // queues this file alone with that tool behind the busy card. Returns at once.
  void start(TaskFrom from, QWidget* context);

  TaskProvider* provider() const { return _provider.data(); }

 signals:
  void changed();

 private:
  void _writeTrim(TaskFrom from);
  QCoro::Task<std::shared_ptr<InputImage>> _makeImage(QPointer<TaskProvider> state);

  QPointer<TaskProvider> _provider;
};
