#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/await_task.h"
#include "support/app_folder.h"
#include "support/fake_tools.h"
#include "utils/error_catcher/error_handler.h"
#include "support/wait.h"

class TervikApp;

namespace shell_test {

using test_support::spin;
using test_support::waitUntil;

using test_support::awaitTask;


// Keeps every report the UI thread's catcher hands it.
class RecordingHandler : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
};

// A task that completes with `value` at the next turn of the event loop.
QCoro::Task<bool> answerLater(bool value);

// A click in the middle of `widget`.
void click(QWidget* widget);
// The pointer enters or leaves `widget`.
void hover(QWidget* widget, bool inside);

// A private application folder with an open settings store, a recording catcher, passing tool
// tests for the home window, no probing of the real install folders, a setup screen that only
// waits for its completion, and a recording address opener.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void putSetting(const QString& key, const QVariant& value);
  void removeSetting(const QString& key);
  QVariant setting(const QString& key) const;
  // Stores "didSetup" and two fake tool paths.
  void storeSetUpState();

  // A new folder under the scratch folder.
  QString folder(const QString& name) const;

  // An 810 by 620 window with the root view inside, shown.
  TervikApp* showRootView();
  QWidget* window() const { return _window.get(); }

  // The completion callbacks of every setup screen made so far, in order.
  static QList<std::function<void()>>& setupCallbacks();

  std::shared_ptr<RecordingHandler> reports = std::make_shared<RecordingHandler>();
  QList<QUrl> openedUrls;
  test_support::AppFolder appFolder;

 private:
  std::unique_ptr<QWidget> _window;
};

}  // namespace shell_test
