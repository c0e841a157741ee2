#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/await_task.h"
#include "models/output_file.h"
#include "providers/feedback.h"
#include "support/app_folder.h"
#include "support/fake_tools.h"
#include "utils/error_catcher/error_handler.h"
#include "support/wait.h"

namespace state_test {

using test_support::spin;
using test_support::waitUntil;

using test_support::awaitTask;


// Keeps every report the UI thread's catcher hands it.
class RecordingHandler : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
  bool mentions(const QString& text) const;
};

// A private application folder with an open settings store and database, a catcher that
// records, and the tool paths the state holder's worker starts with.
class StateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ffmpeg and convert of the system.
  void useRealTools();
  // A fake ffmpeg (see support/fake_tools.h) beside the real ffprobe.
  fake_tools::FakeTool useFakeFfmpeg(const QString& preamble = QString());
  void putSetting(const QString& key, const QVariant& value);
  void removeSetting(const QString& key);

  QString scratch() const { return _folder.scratch(); }
  // A new folder under the scratch folder.
  QString folder(const QString& name) const;
  static void writeFile(const QString& path, const QByteArray& contents);
  static QByteArray readFile(const QString& path);

  // A record as a queueing operation makes it, with an output path.
  static std::shared_ptr<OutputFile> record(TaskFrom from, const QString& inputPath, const QString& outputPath,
                                            OutputStatus status = OutputStatus::inQueue);
  QList<OutputFile> history();

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();
  std::shared_ptr<RecordingHandler> reports = std::make_shared<RecordingHandler>();

 private:
  test_support::AppFolder _folder;
};

}  // namespace state_test
