/*
 * Builds conversion tasks whose ffmpeg command a test can replace. The provider installs the tool,
 * and the tool's plan pairs an input with a function that later queues its record and command.
 */
#include "outputs/test_convert_tasks.h"

#include <utility>

#include "providers/feedback.h"
#include "providers/tools/queue_batch.h"
#include "worker/run_task_args.h"

TestConvertTasks::TestConvertTasks(TaskProviderBase& provider) : VideoToolTasks(provider, TaskFrom::videoConverter) {
  arguments = [](const QString& input, const QString& output) {
    return QStringList{"-re", "-i", input, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                       "-c:a", "aac", output};
  };
}

PlannedTask TestConvertTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  // Copied now, so a plan keeps its command even if a test replaces `arguments` before the batch
  // is built.
  const auto build = arguments;
  return {input->path, _outputFolder, {.selectedFormat = QStringLiteral("mp4")},
          [input, build](QueueBatch& batch, const QString& out) {
            OutputFile record(TaskFrom::videoConverter, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.converterOptions = input->converterOptions;
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, std::nullopt, std::nullopt);
            batch.add(std::move(record), {RunTaskArgs(build(input->path, out), duration, out)}, {input->path}, false,
                      {input->id});
          }};
}

TestConvertProvider::TestConvertProvider(std::shared_ptr<Feedback> feedback) : TaskProvider(std::move(feedback)) {
  auto converter = std::make_unique<TestConvertTasks>(*this);
  // Taken before the move below, which leaves `converter` null; the tool itself owns nothing
  // through this pointer.
  _converter = converter.get();
  setTool(std::move(converter));
}
