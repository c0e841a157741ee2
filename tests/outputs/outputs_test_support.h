#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QDateTime>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/await_task.h"
#include "models/output_file.h"
#include "support/app_folder.h"
#include "utils/error_catcher/error_handler.h"
#include "support/wait.h"

namespace outputs_test {

using test_support::spin;
using test_support::waitUntil;

using test_support::awaitTask;


// Keeps every report the catcher hands it.
class RecordingHandler : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
};

// A private application folder with an open settings store and database, and a catcher that
// records.
class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void putSetting(const QString& key, const QVariant& value);
  QString scratch() const { return _folder.scratch(); }
  QString folder(const QString& name) const;

  // A finished record of `from`, made `secondsAgo` before a fixed moment (larger: older).
  static OutputFile finished(TaskFrom from, int secondsAgo, const QString& name);
  // Stores `file` in the history.
  static void store(const OutputFile& file);
  // Stores the 25 mixed rows the history tests read: rows i = 0..24, newest first, the
  // origins cycling through video converter, video compressor, audio converter and image
  // resizer. Answers their ids, newest first.
  static QStringList storeMixedHistory();
  static QList<TaskFrom> mixedOrigins();
  static int storedCount(TaskFrom from = TaskFrom::all);

  std::shared_ptr<RecordingHandler> reports = std::make_shared<RecordingHandler>();

 private:
  test_support::AppFolder _folder;
};

}  // namespace outputs_test
