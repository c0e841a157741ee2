#include "state/test_queue_mixins.h"

#include <chrono>
#include <utility>

#include "arun_tasks/run_task_args.h"
#include "models/output_file.h"
#include "providers/feedback.h"
#include "providers/mixins/queue_batch.h"

namespace {

// Kinds are grouped by the input they take, not by what they produce: audioExtractor and gifMaker
// stand with the videos, audioWaveformVideo with the audios. A kind in none of the three lists
// gets no queue function from FakeToolTasks.
const QList<TaskFrom> kVideoKinds = {TaskFrom::videoCompressor, TaskFrom::videoConverter, TaskFrom::videoResizer,
                                     TaskFrom::videoFlipRotate, TaskFrom::videoMerger,    TaskFrom::audioExtractor,
                                     TaskFrom::gifMaker,        TaskFrom::videoChangeSpeed};
const QList<TaskFrom> kAudioKinds = {TaskFrom::audioWaveformVideo, TaskFrom::audioMetadata, TaskFrom::audioMerger,
                                     TaskFrom::audioConverter};
const QList<TaskFrom> kImageKinds = {TaskFrom::imageCompressor, TaskFrom::imageConverter, TaskFrom::imageResizer,
                                     TaskFrom::imageCropFlipRotate, TaskFrom::gifCompressor};

}  // namespace

FakeToolTasks::FakeToolTasks() {
  for (TaskFrom from : kVideoKinds) {
    // The kind is captured by value because the loop variable is gone by the time the function
    // runs. The object is captured as a bare pointer, so the registered function must not be
    // called after it is destroyed.
    registerVideoQueue(from, [this, from](InputVideoList inputs) { return ftVideoAddToQueue(from, std::move(inputs)); });
  }
  for (TaskFrom from : kAudioKinds) {
    registerAudioQueue(from, [this, from](InputAudioList inputs) { return ftAudioAddToQueue(from, std::move(inputs)); });
  }
  for (TaskFrom from : kImageKinds) {
    registerImageQueue(from, [this, from](InputImageList inputs) { return ftImageAddToQueue(from, std::move(inputs)); });
  }
  registerPlaygroundQueue([this](VideoEditorOptions project, QWidget*) { return ftPlaygroundAddToQueue(std::move(project)); });
  registerOutputFolder(tvOutputPath, QStringLiteral("Same as input"));
  registerOutputFolder(tmOutputPath, QStringLiteral("Same as first input"));
  registerOutputFolder(chosenOutputPath, QStringLiteral("Same as input"));
}

QCoro::Task<void> FakeToolTasks::ftVideoAddToQueue(TaskFrom from, InputVideoList inputs) {
  // Both lists grow together, so entries at the same index belong to one call. They are filled
  // before the first co_await, which lets a test see the call while output names are still
  // pending.
  receivedFrom << from;
  received << QueueInputs(inputs);
  QueueBatch batch(*this, from);
  for (const auto& input : inputs) {
    // A folder set on the input itself wins over the tool's default.
    const QString folder = input->converterOptions.outputPath.value_or(tvOutputPath);
    const QString out = co_await batch.outputPath(input->path, folder, {.selectedFormat = QStringLiteral("mp4")});
    OutputFile record(from, input->mediaInformation, input->path, OutputStatus::inQueue);
    record.outputPath = out;
    record.thumbnailPath = input->thumbnailPath;
    record.converterOptions = input->converterOptions;
    // The output name is a separate string, so it stays usable although the record is moved in the
    // same call. An unset deleteOriginalFile counts as false.
    batch.add(std::move(record), {RunTaskArgs(fakeArgs, std::chrono::seconds(1), out)}, {input->path},
              input->converterOptions.deleteOriginalFile.value_or(false), {input->id});
  }
  // Committed once, after every input has been added. With no inputs the loop is skipped and an
  // empty batch is committed.
  co_await batch.commit();
}

QCoro::Task<void> FakeToolTasks::ftAudioAddToQueue(TaskFrom from, InputAudioList inputs) {
  receivedFrom << from;
  received << QueueInputs(inputs);
  QueueBatch batch(*this, from);
  for (const auto& input : inputs) {
    // Falls back to the same default folder as the video queue; the image queue does so too.
    const QString folder = input->converterOptions.outputPath.value_or(tvOutputPath);
    const QString out = co_await batch.outputPath(input->path, folder, {.selectedFormat = QStringLiteral("mp3")});
    OutputFile record(from, input->mediaInformation, input->path, OutputStatus::inQueue);
    record.outputPath = out;
    record.thumbnailPath = input->coverPath;
    record.audioConverterOptions = input->converterOptions;
    batch.add(std::move(record), {RunTaskArgs(fakeArgs, std::chrono::seconds(1), out)}, {input->path},
              input->converterOptions.deleteOriginalFile.value_or(false), {input->id});
  }
  co_await batch.commit();
}

QCoro::Task<void> FakeToolTasks::ftImageAddToQueue(TaskFrom from, InputImageList inputs) {
  receivedFrom << from;
  received << QueueInputs(inputs);
  QueueBatch batch(*this, from);
  for (const auto& input : inputs) {
    const QString folder = input->converterOptions.outputPath.value_or(tvOutputPath);
    // No format is requested here, whereas the video and audio queues ask for mp4 and mp3.
    const QString out = co_await batch.outputPath(input->path, folder);
    // A picture has no media information, so the record gets an empty one and carries its size and
    // dimensions in inputImageInfo.
    OutputFile record(from, MediaInformation(), input->path, OutputStatus::inQueue);
    record.outputPath = out;
    record.inputImageInfo = ImageInfoX{input->size, input->width, input->height, input->extensionName};
    record.imageConverterOptions = input->converterOptions;
    batch.add(std::move(record), {RunTaskArgs(fakeArgs, std::chrono::seconds(0), out)}, {input->path},
              input->converterOptions.deleteOriginalFile.value_or(false), {input->id});
  }
  co_await batch.commit();
}

QCoro::Task<void> FakeToolTasks::ftPlaygroundAddToQueue(VideoEditorOptions project) {
  // Only the project is kept: no batch or record is made, and the received lists do not change.
  projects << project;
  co_return;
}

H264Tasks::H264Tasks() {
  registerVideoQueue(TaskFrom::videoConverter, [this](InputVideoList inputs) { return h264AddToQueue(std::move(inputs)); });
  registerOutputFolder(h264OutputPath, QStringLiteral("Same as input"));
}

QCoro::Task<void> H264Tasks::h264AddToQueue(InputVideoList inputs) {
  QueueBatch batch(*this, TaskFrom::videoConverter);
  for (const auto& input : inputs) {
    // This reference has to survive the co_await below. It does because inputs is taken by value
    // and so lives in the coroutine's frame.
    const ConverterOptions& own = input->converterOptions;
    const QString out = co_await batch.outputPath(input->path, own.outputPath.value_or(h264OutputPath),
                                                  {.selectedFormat = QStringLiteral("mp4")});
    // The output path must come last, since ffmpeg applies the options before a file name to that
    // file.
    const QStringList args = {"-i",       input->path, "-c:v",    "libx264", "-preset", "ultrafast",
                              "-pix_fmt", "yuv420p",   "-c:a",    "aac",     out};
    OutputFile record(TaskFrom::videoConverter, input->mediaInformation, input->path, OutputStatus::inQueue);
    record.outputPath = out;
    record.thumbnailPath = input->thumbnailPath;
    // Working on a copy leaves the input's own options untouched, while the record states what the
    // command really makes, mp4 with h264, whatever the input asked for.
    ConverterOptions resolved = own;
    resolved.formatConvertTo = QStringLiteral("mp4");
    resolved.videoCodec = QStringLiteral("h264");
    record.converterOptions = resolved;
    const auto duration = QueueBatch::expectedDuration(input->mediaInformation, own.start, own.end);
    batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path}, own.deleteOriginalFile.value_or(false),
              {input->id});
  }
  co_await batch.commit();
}

FakeToolProvider::FakeToolProvider(std::shared_ptr<Feedback> feedback) : TaskProviderBase(std::move(feedback)) {}

H264Provider::H264Provider(std::shared_ptr<Feedback> feedback) : TaskProviderBase(std::move(feedback)) {}
