#include "outputs/test_convert_tasks.h"

#include <utility>

#include "arun_tasks/run_task_args.h"
#include "providers/feedback.h"
#include "providers/mixins/queue_batch.h"

TestConvertTasks::TestConvertTasks() {
  arguments = [](const QString& input, const QString& output) {
    return QStringList{"-re", "-i", input, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                       "-c:a", "aac", output};
  };
  registerVideoQueue(TaskFrom::videoConverter, [this](InputVideoList inputs) { return tcAddToQueue(std::move(inputs)); });
  registerOutputFolder(_outputFolder, QStringLiteral("Same as input"));
}

QCoro::Task<void> TestConvertTasks::tcAddToQueue(InputVideoList inputs) {
  QueueBatch batch(*this, TaskFrom::videoConverter);
  for (const auto& input : inputs) {
    QCoro::Task<QString> naming = batch.outputPath(input->path, _outputFolder, {.selectedFormat = QStringLiteral("mp4")});
    const QString out = co_await naming;
    OutputFile record(TaskFrom::videoConverter, input->mediaInformation, input->path, OutputStatus::inQueue);
    record.outputPath = out;
    record.thumbnailPath = input->thumbnailPath;
    record.converterOptions = input->converterOptions;
    const auto duration = QueueBatch::expectedDuration(input->mediaInformation, std::nullopt, std::nullopt);
    batch.add(std::move(record), {RunTaskArgs(arguments(input->path, out), duration, out)}, {input->path}, false,
              {input->id});
  }
  QCoro::Task<void> commit = batch.commit();
  co_await commit;
}

TestConvertProvider::TestConvertProvider(std::shared_ptr<Feedback> feedback) : TaskProviderBase(std::move(feedback)) {}
