#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "providers/task_base.h"
#include "providers/task_provider.h"

class Feedback;

// A stand-in video converter for these tests: one task per input, beside the input, whose
// ffmpeg arguments come from `arguments` (by default a real H.264 encode paced at the input's
// own speed, so a run lasts as long as the clip and reports progress along the way).
class TestConvertTasks : public virtual TaskProviderBase {
 public:
  TestConvertTasks();

  std::function<QStringList(const QString& input, const QString& output)> arguments;

  QCoro::Task<void> tcAddToQueue(InputVideoList inputs);

 private:
  QString _outputFolder = QStringLiteral("Same as input");
};

class TestConvertProvider : public TestConvertTasks, public TaskProvider {
 public:
  explicit TestConvertProvider(std::shared_ptr<Feedback> feedback);
};
