#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "models/input_video.h"
#include "models/task_enums.h"
#include "providers/task_base.h"

class InputListSliverAppBar;
class InputVideoFileList;
class MyPage;
class TaskProvider;
struct ToolInfo;

// The page every per-input video tool shows: its option rows above its list of input videos,
// the header with select all and remove selected, the per-file panel and trim range in each
// tile, and the action that queues the selection (else every input). A tool page supplies its
// texts, option rows and panel; the rest is here. The page keeps no state: it rebuilds from
// the state holder whenever the tool's screen id is notified.
class VideoToolPage : public QWidget {
  Q_OBJECT

 public:
  // A tool record's trim range.
  struct TrimFields {
    std::optional<std::chrono::microseconds>* start = nullptr;
    std::optional<std::chrono::microseconds>* end = nullptr;
  };

  ~VideoToolPage() override;

  const ToolInfo& tool() const { return *_tool; }
  TaskProvider* provider() const;
  MyPage* page() const { return _page; }
  InputListSliverAppBar* header() const { return _header; }
  InputVideoFileList* list() const { return _list; }
  // The tool's inputs (empty while it has none).
  InputVideoList inputs() const;

  // The page's controls, callable without a click.
  void runAction();
  void toggleSelectAll();
  void removeSelected();
  void dropFiles(const QStringList& paths);
  // Opens the video trim editor for `input` when one is available.
  void openTrim(const std::shared_ptr<InputVideo>& input);
  // Whether a video trim editor can be opened (the "Trim" chip is disabled otherwise).
  static bool trimAvailable();

  // Builds everything anew from the state holder.
  void rebuild();

  // The trim-range row of one input: nothing while it is not trimmed.
  QWidget* buildTrimRange(const std::shared_ptr<InputVideo>& input);

 protected:
  // The page of the catalogue's tool `from`.
  VideoToolPage(TaskFrom from, TaskProvider* provider, QWidget* parent);

  // The tool's selection list in the state holder.
  virtual InputVideoList& selection() = 0;
  // The option rows before the delete-original switch.
  virtual QList<QWidget*> buildOptionRows() = 0;
  virtual bool deleteOriginal() const = 0;
  virtual void setDeleteOriginal(bool value) = 0;
  // The per-file panel of one input.
  virtual QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) = 0;
  virtual bool hasOptions(const InputVideo& input) const = 0;
  virtual void clearOptions(InputVideo& input) = 0;
  virtual TrimFields trimOf(InputVideo& input) = 0;

  // A control changed a tool-wide option: notify the tool's key.
  void notifyTool();
  // The label of an option row: 14-point SubTitleText in a box `width` wide.
  static QWidget* optionLabel(const QString& text, double width = 100);

 private:
  QList<QWidget*> buildOptions();
  void disableTrimChips();

  const ToolInfo* _tool;
  QPointer<TaskProvider> _provider;
  MyPage* _page = nullptr;
  InputListSliverAppBar* _header = nullptr;
  InputVideoFileList* _list = nullptr;
};
