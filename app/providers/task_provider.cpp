/*
 * Completes the shared state holder with the standard tools and with the ways to queue, retry and
 * cancel a task. Inputs pass through addToQueue and its feedback frame to _dispatch, which hands
 * them to the tool installed for their origin. A retry first rebuilds such inputs from an old
 * output record and then takes the same path, except for an editor export, which goes through the
 * registered playground operation. Cancelling asks the worker first and settles the record and the
 * batch counter after the answer. The tools must be installed before the output-folder methods
 * run, since those walk the installed tools.
 */
#include "providers/task_provider.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "providers/feedback.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "providers/tools/audio/audio_metadata_tasks.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_crop_flip_rotate_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "providers/tools/video_editor_tasks.h"
#include "utils/error_catcher/error_catcher.h"
#include "worker/run_task_worker.h"

namespace {

// Stands in a tool's output folder option in place of a path. Both folder methods at the end
// compare it exactly, so a folder with any other text is left alone.
const QString kDefault = QStringLiteral("Default");

bool isEmpty(const QueueInputs& inputs) {
  return std::visit([](const auto& list) { return list.isEmpty(); }, inputs);
}

// Only builds the exception; the caller throws it. For id "42" and "no project" the text is "Task
// 42 cannot run again: no project".
std::runtime_error missing(const OutputFile& file, const char* what) {
  return std::runtime_error("Task " + file.id.toStdString() + " cannot run again: " + what);
}

}  // namespace

TaskProvider::TaskProvider(std::shared_ptr<Feedback> feedback, QObject* parent)
    : InputFiles(std::move(feedback), parent) {
  installStandardTools();
  // Must follow the installation: it loops over tools(), which is still empty before that.
  makeOutptutPathsDefault();
}

// Tools are stored by their origin, so the order of these calls does not matter, but a second tool
// with the same origin would replace the first. Each tool gets a reference to this object.
void TaskProvider::installStandardTools() {
  setTool(std::make_unique<VideoConverterTasks>(*this));
  setTool(std::make_unique<VideoCompressorTasks>(*this));
  setTool(std::make_unique<VideoEditorTasks>(*this));
  registerPlaygroundQueue([this](VideoEditorOptions project, QWidget* context) {
    // Looked up at each export rather than captured once, so a tool installed later for the same
    // origin is the one used and no pointer to a replaced tool is kept.
    VideoEditorTasks* editor = tool<VideoEditorTasks>();
    if (!editor) throw std::runtime_error("The video editor's export is not installed");
    return editor->vpAddToQueue(std::move(project), context);
  });
  setTool(std::make_unique<VideoChangeSpeedTasks>(*this));
  setTool(std::make_unique<AudioExtractorTasks>(*this));
  setTool(std::make_unique<FlipRotateTasks>(*this));
  setTool(std::make_unique<GifMakerTasks>(*this));
  setTool(std::make_unique<VideoMergerTasks>(*this));
  setTool(std::make_unique<VideoResizerTasks>(*this));
  setTool(std::make_unique<ImageConverterTasks>(*this));
  setTool(std::make_unique<ImageResizerTasks>(*this));
  setTool(std::make_unique<ImageCropFlipRotateTasks>(*this));
  setTool(std::make_unique<ImageCompressorTasks>(*this));
  setTool(std::make_unique<GifCompressorTasks>(*this));
  setTool(std::make_unique<AudioConverterTasks>(*this));
  setTool(std::make_unique<AudioMergerTasks>(*this));
  setTool(std::make_unique<AudioMetadataTasks>(*this));
  setTool(std::make_unique<AudioWaveformTasks>(*this));
}

// Null when there is no state holder above the context, and also when the one found is not a
// TaskProvider.
TaskProvider* TaskProvider::of(const QWidget* context) {
  return dynamic_cast<TaskProvider*>(TaskProviderBase::of(context));
}

void TaskProvider::addToQueue(QueueInputs inputs, QWidget* context, TaskFrom from, std::function<void()> onDone) {
  // With no inputs nothing runs, not even onDone. Retrying a merger record whose entry list is
  // empty therefore leaves the old record in place.
  if (isEmpty(inputs)) return;
  // The call returns at once. The step owns the inputs and passes _dispatch a copy, so the
  // caller's list may change or go while the queueing waits.
  runUnawaited(addToQueueWrapper([this, from, inputs = std::move(inputs)] { return _dispatch(from, inputs); },
                                 context, std::move(onDone)));
}

QCoro::Task<void> TaskProvider::_dispatch(TaskFrom from, QueueInputs inputs) {
  // These two origins have no per-input queueing here, so they end quietly instead of reaching
  // runQueueOperation, which fails for an origin without a tool.
  if (from == TaskFrom::all || from == TaskFrom::videosPlayground) co_return;
  co_await runQueueOperation(from, std::move(inputs));
}

// Rebuilds the list kind that the record's tool takes: a merger gets one input per entry, every
// other origin a list of one. Missing data that an input cannot be built without throws, while
// missing options fall back to their defaults. Nothing has been queued yet at that point, so a
// throw leaves the old record untouched.
QueueInputs TaskProvider::retryInputs(const OutputFile& file) {
  switch (file.from) {
    case TaskFrom::audioMerger: {
      if (!file.audioMergerOptions) throw missing(file, "no merger entries");
      InputAudioList inputs;
      for (const AudioMergerOptions& entry : *file.audioMergerOptions) {
        if (!entry.inputPath || !entry.inputInfo) throw missing(file, "a merger entry without its input");
        auto input = std::make_shared<InputAudio>(*entry.inputInfo, *entry.inputPath);
        input->audioMergerOptions = entry;  // keeps the entry's trim
        inputs.append(std::move(input));
      }
      return inputs;
    }
    case TaskFrom::videoMerger: {
      if (!file.videoMergerOptions) throw missing(file, "no merger entries");
      InputVideoList inputs;
      for (const VideoMergerOptions& entry : *file.videoMergerOptions) {
        if (!entry.inputPath || !entry.inputInfo) throw missing(file, "a merger entry without its input");
        auto input = std::make_shared<InputVideo>(*entry.inputInfo, *entry.inputPath);
        input->videoMergerOptions = entry;
        inputs.append(std::move(input));
      }
      return inputs;
    }
    case TaskFrom::audioConverter:
    case TaskFrom::audioMetadata:
    case TaskFrom::audioWaveformVideo: {
      auto input = std::make_shared<InputAudio>(file.inputInfo, file.inputPath);
      input->converterOptions = file.audioConverterOptions.value_or(AudioConverterOptions{});
      input->audioWaveformOptions = file.audioWaveformOptions.value_or(AudioWaveformOptions{});
      input->audioMetadataOptions = file.audioMetadataOptions.value_or(AudioMetadataOptions{});
      return InputAudioList{input};
    }
    default:
      break;
  }
  // Reached by the origins without a case above; what is not an image is rebuilt as a video.
  if (file.fromImage()) {
    if (!file.inputImageInfo) throw missing(file, "no input image information");
    const ImageInfoX& info = *file.inputImageInfo;
    auto input = std::make_shared<InputImage>(file.inputPath, info.size, info.width, info.height, info.extensionName);
    input->compressorOptions = file.imageCompressorOptions.value_or(ImageCompressorOptions{});
    input->converterOptions = file.imageConverterOptions.value_or(ImageConverterOptions{});
    input->editorOptions = file.imageEditorOptions.value_or(ImageEditorOptions{});
    input->resizerOptions = file.imageResizerOptions.value_or(ImageResizerOptions{});
    input->gifCompressorOptions = file.imageGifCompressorOptions.value_or(ImageGifCompressorOptions{});
    return InputImageList{input};
  }
  auto input = std::make_shared<InputVideo>(file.inputInfo, file.inputPath);
  input->compressorOptions = file.compressorOptions.value_or(CompressorOptions{});
  input->converterOptions = file.converterOptions.value_or(ConverterOptions{});
  input->audioExtractorOptions = file.audioExtractorOptions.value_or(AudioExtractorOptions{});
  input->gifMakerOptions = file.gifMakerOptions.value_or(GifMakerOptions{});
  input->changeSpeedOptions = file.changeSpeedOptions.value_or(ChangeSpeedOptions{});
  input->videoReSizerOptions = file.videoReSizerOptions.value_or(VideoReSizerOptions{});
  input->videoFlipRotateOptions = file.videoFlipRotateOptions.value_or(VideoFlipRotateOptions{});
  return InputVideoList{input};
}

// Failures while preparing the retry are caught here, reported and shown; those of the queueing
// step are handled by addToQueueWrapper.
void TaskProvider::retryTask(const OutputFile& file, QWidget* context) {
  try {
    if (file.from == TaskFrom::videosPlayground) {
      if (!file.videoEditorOptions) throw missing(file, "no project");
      if (!hasPlaygroundQueue()) throw std::runtime_error("The video editor's export is not available");
      // The export shows its own feedback; the old record stays until the new export succeeds.
      markExportRetried(file.id);
      runUnawaited(runPlaygroundQueue(*file.videoEditorOptions, context));
      return;
    }
    QueueInputs inputs = retryInputs(file);
    QPointer<TaskProviderBase> self(this);
    const QString oldId = file.id;
    // Runs only after the new task was queued, so a failed retry keeps the old record. The id is
    // copied because the file reference may be gone by then, and the guarded pointer covers a
    // state holder destroyed during the wait.
    addToQueue(std::move(inputs), context, file.from, [self, oldId] {
      if (!self) return;
      self->outputs.remove(oldId);
      self->notify({QStringLiteral("outputList")});
    });
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
    feedback().showErrorMessage(context, QStringLiteral("Something went wrong"));
  }
}

// Takes the record by value because the caller's object may not outlive the wait for the worker.
QCoro::Task<void> TaskProvider::cancelTaskFromQueue(OutputFile file) {
  QPointer<TaskProviderBase> self(this);
  const QString id = file.id;
  co_await worker().cancelTaskFromQueue(id);
  if (!self || self->isDisposed()) co_return;
  // It will not run, or the worker had just taken it and ends its program now. The worker's own
  // note of the run stays until the program has ended and the output is deleted (the loop's
  // message then drops the rest): a crash meanwhile leaves the next start an output to remove.
  outputJournal().dropRecord(id);
  // Fetched again after the wait: the parameter is a copy, so changing its status would not reach
  // the record held in outputs.
  const std::shared_ptr<OutputFile> record = outputs.value(id);
  // Gone (cleared meanwhile) or cancelled already: the counters were settled then.
  if (!record || record->status == OutputStatus::cancelled) co_return;
  releaseOutputPathOf(*record);
  record->status = OutputStatus::cancelled;
  // Never goes below zero: 3 becomes 2, while 0 stays 0.
  if (queuedCount > 0) --queuedCount;
  notify({QStringLiteral("outputList")});
}

// Applies only while the setting asks for it. A folder equal to the tool's own input-folder value
// becomes the default marker; another chosen folder stays, and a tool without an output folder is
// skipped.
void TaskProvider::makeOutptutPathsDefault() {
  if (!changeOutputDirectoryToDefault()) return;
  for (ToolTasks* tool : tools()) {
    QString* folder = tool->outputFolder();
    if (folder && *folder == tool->inputFolderValue()) *folder = kDefault;
  }
}

// The reverse replacement, made without asking the setting: only folders holding the default
// marker change.
void TaskProvider::makeOutputPathSameAsInput() {
  for (ToolTasks* tool : tools()) {
    QString* folder = tool->outputFolder();
    if (folder && *folder == kDefault) *folder = tool->inputFolderValue();
  }
}
