#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/app_folder.h"
#include "utils/error_catcher/error_handler.h"

namespace settings_test {

// Keeps every report the UI thread's catcher is handed.
class RecordingReports : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
};

// A private application folder with an open settings store and database, and a catcher that
// records its reports instead of sending them.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void putSetting(const QString& key, const QVariant& value);
  void removeSetting(const QString& key);
  QVariant setting(const QString& key) const;
  // The program's own folder, "<appSupport>/Tervik".
  QString appFolder() const;

  std::shared_ptr<RecordingReports> recorder = std::make_shared<RecordingReports>();
  test_support::AppFolder folders;
};

}  // namespace settings_test
