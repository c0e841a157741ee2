#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QEventLoop>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "models/input_video.h"
#include "models/task_enums.h"
#include "providers/task_base.h"
#include "providers/feedback.h"
#include "support/app_folder.h"
#include "support/fake_tools.h"
#include "utils/task_helper/media_information.h"
#include "support/wait.h"

class TaskProvider;

namespace video_test {

using test_support::spin;
using test_support::waitUntil;

namespace detail {

template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
};

template <class T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    outcome->value.emplace(co_await std::move(task));
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  outcome->loop.quit();
}

struct Unit {};

inline QCoro::Task<Unit> asUnit(QCoro::Task<void> task) {
  co_await std::move(task);
  co_return Unit{};
}

}  // namespace detail

// Runs the event loop until `task` completes; answers its value or rethrows its failure.
template <class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000) {
  auto outcome = std::make_shared<detail::Outcome<T>>();
  [[maybe_unused]] auto runner = detail::settle<T>(std::move(task), outcome);
  if (!outcome->done) {
    QTimer::singleShot(timeoutMs, &outcome->loop, &QEventLoop::quit);
    outcome->loop.exec();
  }
  if (!outcome->done) throw std::runtime_error("The task did not complete in time");
  if (outcome->error) std::rethrow_exception(outcome->error);
  return std::move(*outcome->value);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 60000) {
  awaitTask<detail::Unit>(detail::asUnit(std::move(task)), timeoutMs);
}


// ffprobe's report of `path`, read into MediaInformation (empty on failure, with a gtest failure).
MediaInformation probe(const QString& path);
// An input record as a page holds it after the file was added: probed as the worker probes it
// (ffprobe, then the idet reading of FieldReading where it is wanted), with empty options.
std::shared_ptr<InputVideo> probedInput(const QString& path);
// An input record with made-up facts (no file needed).
std::shared_ptr<InputVideo> fakeInput(const QString& path, bool withAudio = true, const QString& bitRate = "2500000",
                                      const QString& duration = "30.000000");

// What ffprobe says of an output: first video stream's codec and size, first audio codec,
// container duration in seconds.
struct OutputFacts {
  QString videoCodec;
  QSize size;
  QString pixelFormat;
  QString audioCodec;
  double duration = 0;
  int subtitleStreams = 0;
};
OutputFacts outputFacts(const QString& path);

// A private application folder with an open settings store, a recording catcher and
// feedback, and the tool paths the state holder's worker starts with.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void useRealTools();
  // A fake ffmpeg beside the real ffprobe; every run blocks until it is ended (so queued tasks
  // stay visible) when `hold` is true.
  fake_tools::FakeTool useFakeFfmpeg(bool hold = true);
  void putSetting(const QString& key, const QVariant& value);

  QString scratch() const { return _folder.scratch(); }
  QString folder(const QString& name) const;

  std::unique_ptr<TaskProvider> makeProvider();
  // addToQueue and wait until it ended; false when it showed a toast instead.
  bool queue(TaskProvider& provider, const InputVideoList& inputs, TaskFrom from);

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();

 private:
  test_support::AppFolder _folder;
};

}  // namespace video_test
