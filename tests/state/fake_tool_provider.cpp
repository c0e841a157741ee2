/*
 * Supplies the providers the state tests work with: one whose tools queue tasks with made-up
 * arguments, and one that converts to H.264 for real. A tool turns each input into a PlannedTask,
 * made of the source path, the target folder, the format choice and a callback. The callback gets
 * the batch and the final output path, fills in an OutputFile record and adds it with its ffmpeg
 * arguments. FakeTool also notes in its provider what it was given, before it hands its plans to
 * queuePlanned.
 */
#include "state/fake_tool_provider.h"

#include <chrono>
#include <utility>

#include "models/output_file.h"
#include "providers/feedback.h"
#include "providers/tools/queue_batch.h"
#include "worker/run_task_args.h"

namespace {

// One stand-in tool of FakeToolProvider.
class FakeTool : public ToolTasks {
 public:
  // The folder points to a field of the provider and is not owned; null marks a tool without an
  // output folder. The provider must outlive the tool, which holds a reference to it.
  FakeTool(FakeToolProvider& owner, TaskFrom from, QString* folder, QString inputFolder)
      : ToolTasks(owner, from), _owner(owner), _folder(folder), _inputFolder(std::move(inputFolder)) {}

  QString* outputFolder() override { return _folder; }
  QString inputFolderValue() const override { return _inputFolder; }

  QCoro::Task<void> addToQueue(QueueInputs inputs) override {
    // The two lists grow together, so the same index in both belongs to one call, even one with no
    // inputs.
    _owner.receivedFrom << from();
    _owner.received << inputs;
    QList<PlannedTask> plans;
    const TaskFrom origin = from();
    // Copied now and captured by value, so a test that changes fakeArgs later does not alter tasks
    // already planned.
    const QStringList args = _owner.fakeArgs;
    const QString folder = _owner.tvOutputPath;
    if (const auto* videos = std::get_if<InputVideoList>(&inputs)) {
      for (const auto& input : *videos) {
        plans << PlannedTask{input->path,
                             input->converterOptions.outputPath.value_or(folder),
                             {.selectedFormat = "mp4"},
                             [input, origin, args](QueueBatch& batch, const QString& out) {
                               // Built only when the callback runs. The captured shared pointer
                               // keeps the input alive until then, even if it has left its page's
                               // list. The folder was settled while planning, but the options are
                               // read here.
                               OutputFile record(origin, input->mediaInformation, input->path, OutputStatus::inQueue);
                               record.outputPath = out;
                               record.thumbnailPath = input->thumbnailPath;
                               record.converterOptions = input->converterOptions;
                               // One second is the expected length of the run, the same argument
                               // that H264Tasks works out from the input's media information.
                               batch.add(std::move(record), {RunTaskArgs(args, std::chrono::seconds(1), out)},
                                         {input->path}, input->converterOptions.deleteOriginalFile.value_or(false),
                                         {input->id});
                             }};
      }
    } else if (const auto* audios = std::get_if<InputAudioList>(&inputs)) {
      for (const auto& input : *audios) {
        plans << PlannedTask{input->path,
                             input->converterOptions.outputPath.value_or(folder),
                             {.selectedFormat = "mp3"},
                             [input, origin, args](QueueBatch& batch, const QString& out) {
                               OutputFile record(origin, input->mediaInformation, input->path, OutputStatus::inQueue);
                               record.outputPath = out;
                               // A sound file has no frame to show, so its cover stands in the
                               // thumbnail's place.
                               record.thumbnailPath = input->coverPath;
                               record.audioConverterOptions = input->converterOptions;
                               batch.add(std::move(record), {RunTaskArgs(args, std::chrono::seconds(1), out)},
                                         {input->path}, input->converterOptions.deleteOriginalFile.value_or(false),
                                         {input->id});
                             }};
      }
    } else {
      // The last kind is taken for granted: std::get throws if the inputs hold anything but images
      // here.
      for (const auto& input : std::get<InputImageList>(inputs)) {
        plans << PlannedTask{
            input->path,
            input->converterOptions.outputPath.value_or(folder),
            {},
            [input, origin, args](QueueBatch& batch, const QString& out) {
              // A picture has no streams or length to record, so the media information stays
              // empty, its facts go into inputImageInfo, and the run below expects zero seconds.
              OutputFile record(origin, MediaInformation(), input->path, OutputStatus::inQueue);
              record.outputPath = out;
              record.inputImageInfo = ImageInfoX{input->size, input->width, input->height, input->extensionName};
              record.imageConverterOptions = input->converterOptions;
              batch.add(std::move(record), {RunTaskArgs(args, std::chrono::seconds(0), out)}, {input->path},
                        input->converterOptions.deleteOriginalFile.value_or(false), {input->id});
            }};
      }
    }
    // Passes the task on without awaiting it, so this method is no coroutine: the notes and plans
    // above are made at the moment of the call.
    return queuePlanned(std::move(plans));
  }

 private:
  FakeToolProvider& _owner;
  QString* _folder;
  QString _inputFolder;
};

}  // namespace

FakeToolProvider::FakeToolProvider(std::shared_ptr<Feedback> feedback) : TaskProvider(std::move(feedback)) {
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    // Project tools take no input list; the playground is registered on its own below.
    if (tool.inputKind == InputKind::project) continue;
    QString* folder = nullptr;
    QString inputFolder = QStringLiteral("Same as input");
    // The address of the field is handed over, not its text, so a folder the test sets later is
    // the one the tool reports.
    if (tool.from == TaskFrom::videoConverter) folder = &tvOutputPath;
    if (tool.from == TaskFrom::videoMerger) {
      folder = &tmOutputPath;
      inputFolder = QStringLiteral("Same as first input");
    }
    if (tool.from == TaskFrom::gifMaker) folder = &chosenOutputPath;
    setTool(std::make_unique<FakeTool>(*this, tool.from, folder, inputFolder));
  }
  registerPlaygroundQueue([this](VideoEditorOptions project, QWidget*) -> QCoro::Task<void> {
    projects << project;
    // The project is noted as soon as the outer lambda is called. The finished task comes from an
    // inner lambda without captures, because a coroutine lambda's captures die with the lambda
    // object and not with the task.
    return []() -> QCoro::Task<void> { co_return; }();
  });
  makeOutptutPathsDefault();
}

H264Tasks::H264Tasks(TaskProviderBase& provider) : VideoToolTasks(provider, TaskFrom::videoConverter) {}

PlannedTask H264Tasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const ConverterOptions& own = input->converterOptions;
  return {input->path,
          own.outputPath.value_or(outputPath),
          {.selectedFormat = "mp4"},
          [input](QueueBatch& batch, const QString& out) {
            // Reached again through the captured pointer, since the reference above is local to
            // plan(), which has returned by the time this runs.
            const ConverterOptions& own = input->converterOptions;
            // The ultrafast preset trades file size for a short test, and yuv420p is the pixel
            // format H.264 players commonly accept. The output comes last, after the options that
            // apply to it.
            const QStringList args = {"-i",       input->path, "-c:v", "libx264", "-preset", "ultrafast",
                                      "-pix_fmt", "yuv420p",   "-c:a", "aac",     out};
            OutputFile record(TaskFrom::videoConverter, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            // Works on a copy, so the record names the format and codec really used while the
            // input keeps the options it had.
            ConverterOptions resolved = own;
            resolved.formatConvertTo = QStringLiteral("mp4");
            resolved.videoCodec = QStringLiteral("h264");
            record.converterOptions = resolved;
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, own.start, own.end);
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      own.deleteOriginalFile.value_or(false), {input->id});
          }};
}

// Only the converter is set here, so queueing from other origins has no tool from this
// constructor.
H264Provider::H264Provider(std::shared_ptr<Feedback> feedback) : TaskProvider(std::move(feedback)) {
  setTool(std::make_unique<H264Tasks>(*this));
}
