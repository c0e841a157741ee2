#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "models/output_file.h"
#include "models/task_enums.h"

class OutputFilePopup;
class OutputProgressView;
class TaskProviderBase;
class ThumbnailView;
class HoverIconButton;

// One row of the outputs page for one task record, whatever its status: thumbnail, file name,
// the tool's summary, the status, live progress on the running row, and the actions that fit
// (menu, cancel, retry). It keeps no state of its own and is rebuilt with its list.
class OutputListTile : public QWidget {
  Q_OBJECT

 public:
  // Which of the row's five looks a status gets (exactly one).
  enum class RowKind { success, cancelled, failed, running, queued };
  // What sits at the row's right end.
  enum class RowAction { menu, retry, cancel, none };
  enum class ThumbnailKind { image, audio, video };

  // `leading`: a box at the very left (the history's checkbox); `onDelete`: the history's
  // single-row removal, handed only to a success row's menu. `provider` is the state holder
  // (null: the one above the row is looked up when an action needs it).
  OutputListTile(OutputFile outputFile, QWidget* leading = nullptr, std::function<void()> onDelete = {},
                 TaskProviderBase* provider = nullptr, QWidget* parent = nullptr);

  static RowKind rowKindOf(OutputStatus status);
  static RowAction actionOf(RowKind kind);
  // False only for a success.
  static bool isPending(OutputStatus status);
  // Whether the row hands `onDelete` on (only a success row does).
  static bool passesOnDelete(RowKind kind);
  // The running task's activity text for its tool ("Compressing...", else "Processing...").
  static QString statusMessageOf(TaskFrom from);
  // At most two decimals, shortest form, at least one decimal: 7 -> "7.0", 42.17 -> "42.17".
  static QString percentText(double percentage);
  static ThumbnailKind thumbnailKindOf(const OutputFile& file);
  // The picture's file: the output, or the input while there is no output path.
  static QString picturePathOf(const OutputFile& file);
  // Running and queued rows name the input; the others the output (else the input).
  static QString fileNameOf(const OutputFile& file);
  // A failed row's reason as the row shows it under "Failed": the record's own input and
  // output paths cut to their file names, a long name to its start and end around "…", and
  // lines joined by " · "; empty when the record has no reason. The tooltip holds it whole.
  static QString reasonTextOf(const OutputFile& file);
  // The lines the reason may take in the row.
  static constexpr int kReasonLines = 3;

  QString getStatusMessage() const { return statusMessageOf(_outputFile.from); }
  const OutputFile& outputFile() const { return _outputFile; }
  RowKind rowKind() const { return _kind; }

  // Parts, for the page and for tests (null when the row has none).
  QWidget* leading() const { return _leading; }
  ThumbnailView* thumbnail() const { return _thumbnail; }
  QWidget* summary() const { return _summary; }
  OutputFilePopup* menu() const { return _menu; }
  HoverIconButton* cancelButton() const { return _cancel; }
  HoverIconButton* retryButton() const { return _retry; }
  OutputProgressView* progressView() const { return _progress; }
  HoverIconButton* runningCancelButton() const { return _runningCancel; }

  // The actions, as the buttons run them.
  void cancel();
  void retry();
  void cancelRunning();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildBody(std::function<void()> onDelete);
  QWidget* buildProgressLine();
  TaskProviderBase* provider() const;

  OutputFile _outputFile;
  RowKind _kind;
  QPointer<TaskProviderBase> _provider;
  QWidget* _leading;
  ThumbnailView* _thumbnail = nullptr;
  QWidget* _summary = nullptr;
  OutputFilePopup* _menu = nullptr;
  HoverIconButton* _cancel = nullptr;
  HoverIconButton* _retry = nullptr;
  OutputProgressView* _progress = nullptr;
  HoverIconButton* _runningCancel = nullptr;
};
