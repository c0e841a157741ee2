#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "providers/task_provider.h"
#include "providers/tool_tasks.h"

class Feedback;

// A stand-in video converter for these tests: one task per input, beside the input, whose
// ffmpeg arguments come from `arguments` (by default a real H.264 encode paced at the input's
// own speed, so a run lasts as long as the clip and reports progress along the way).
class TestConvertTasks : public VideoToolTasks {
 public:
  explicit TestConvertTasks(TaskProviderBase& provider);

  std::function<QStringList(const QString& input, const QString& output)> arguments;

  QString* outputFolder() override { return &_outputFolder; }

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;

 private:
  QString _outputFolder = QStringLiteral("Same as input");
};

class TestConvertProvider : public TaskProvider {
 public:
  explicit TestConvertProvider(std::shared_ptr<Feedback> feedback);

  TestConvertTasks& converter() { return *_converter; }

 private:
  TestConvertTasks* _converter = nullptr;
};
