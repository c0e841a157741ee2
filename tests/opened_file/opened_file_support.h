#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "providers/tool_tasks.h"
#include "screens/opened_file/opened_file_dialog_state.h"
#include "support/app_folder.h"
#include "support/await_task.h"
#include "support/wait.h"
#include "utils/error_catcher/error_handler.h"

namespace opened_file_test {

using test_support::awaitTask;
using test_support::spin;
using test_support::waitUntil;

// Keeps every report the UI thread's catcher hands it.
class RecordingHandler : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
};

// One queueing of a stand-in tool: its origin and copies of the records as they were then.
struct QueueCall {
  TaskFrom from = TaskFrom::all;
  std::vector<InputVideo> videos;
  std::vector<InputAudio> audios;
  std::vector<InputImage> images;
};

// A tool that only records what it is asked to queue.
class RecordingTool : public ToolTasks {
 public:
  RecordingTool(TaskProviderBase& provider, TaskFrom from, std::shared_ptr<std::vector<QueueCall>> calls);
  QCoro::Task<void> addToQueue(QueueInputs inputs) override;

 private:
  std::shared_ptr<std::vector<QueueCall>> _calls;
};

// A window of the program's size (810 by 620) under a colour set and a state holder; `area` is
// where a test puts its view.
class Host {
 public:
  explicit Host(TaskProvider* provider, const Fh& colours = Fh::darkSet());
  ~Host();

  QWidget* window() const { return _window.get(); }
  QWidget* area() const { return _area; }

 private:
  std::unique_ptr<QWidget> _window;
  QWidget* _area = nullptr;
};

// A private application folder with an open settings store, the real ffmpeg, ffprobe and
// convert, a recording catcher and a recording feedback.
class OpenedFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void putSetting(const QString& key, const QVariant& value);
  // A folder of the test's own, made on first use.
  QString folder(const QString& name) const;

  std::unique_ptr<TaskProvider> makeProvider();
  // Replaces every per-file tool with a RecordingTool writing into `calls`.
  void useRecordingTools(TaskProvider& provider);
  // Waits until `calls` has `count` entries.
  bool waitForCalls(size_t count);

  // Runs the state's load to its end.
  void load(OpenedFileDialogState& state);

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();
  std::shared_ptr<RecordingHandler> reports = std::make_shared<RecordingHandler>();
  std::shared_ptr<std::vector<QueueCall>> calls = std::make_shared<std::vector<QueueCall>>();

 private:
  test_support::AppFolder _folder;
};

// A left click in the middle of `widget`.
void click(QWidget* widget);

}  // namespace opened_file_test
