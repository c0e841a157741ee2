/*
 * Sets up the surroundings the opened-file tests run in: a cache and settings store, an error
 * catcher, a themed window with a task provider, and tools that log a queueing instead of carrying
 * it out. SetUp and TearDown both reset the process-wide cache and catcher, so neither carries
 * state from one test to the next. Each RecordingTool writes into the vector the fixture shares
 * through `calls`, and waitForCalls reads that same vector.
 */
#include "opened_file/opened_file_support.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "models/analytics.h"
#include "models/tool_catalogue.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/overlay_layer.h"

namespace opened_file_test {

namespace {

// The page area: the colour set's background behind the view.
class Backdrop : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

template <class Input>
std::vector<Input> copies(const QList<std::shared_ptr<Input>>& list) {
  // Copied by value because the list holds shared pointers: a later change to a record would
  // otherwise alter the log too. Entries are dereferenced unchecked, so none may be null.
  std::vector<Input> out;
  for (const auto& input : list) out.push_back(*input);
  return out;
}

}  // namespace

QCoro::Task<bool> RecordingHandler::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

RecordingTool::RecordingTool(TaskProviderBase& provider, TaskFrom from, std::shared_ptr<std::vector<QueueCall>> calls)
    : ToolTasks(provider, from), _calls(std::move(calls)) {}

QCoro::Task<void> RecordingTool::addToQueue(QueueInputs inputs) {
  QueueCall call;
  call.from = from();
  // The variant holds one kind of list at a time, so at most one of these branches runs and the
  // other vectors stay empty.
  if (const auto* videos = std::get_if<InputVideoList>(&inputs)) call.videos = copies(*videos);
  if (const auto* audios = std::get_if<InputAudioList>(&inputs)) call.audios = copies(*audios);
  if (const auto* images = std::get_if<InputImageList>(&inputs)) call.images = copies(*images);
  _calls->push_back(std::move(call));
  co_return;
}

Host::Host(TaskProvider* provider, const Fh& colours) {
  _window = std::make_unique<QWidget>();
  _window->resize(810, 620);
  TaskProviderBase::provide(_window.get(), provider);
  auto* theme = new ThemeProvider(colours, nullptr, _window.get());
  theme->setGeometry(0, 0, 810, 620);
  _area = new Backdrop;
  theme->setChild(_area);
  auto* layout = new QVBoxLayout(_area);
  layout->setContentsMargins(0, 0, 0, 0);
  _window->show();
}

Host::~Host() {
  // Members are destroyed after this body, so the layers are closed while their window still
  // exists.
  for (OverlayLayer* layer : OverlayLayer::layersOf(_window.get())) layer->close();
  spin(20);
}

void OpenedFileTest::SetUp() {
  Cache::resetForTesting();
  // The store has to be initialised before the putSetting calls below write to it.
  awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
  ErrorCatcher::instance().addHandler(reports);
  putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
  putSetting("useLocalMagick", "/usr/bin/convert");
}

void OpenedFileTest::TearDown() {
  spin(20);
  // Runs pending deleteLater calls now, while the cache and catcher that a dying widget might use
  // are still in place.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void OpenedFileTest::putSetting(const QString& key, const QVariant& value) {
  awaitTask(Cache::settingsBox().put(key, value));
}

QString OpenedFileTest::folder(const QString& name) const {
  const QString path = QDir(_folder.scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

std::unique_ptr<TaskProvider> OpenedFileTest::makeProvider() { return std::make_unique<TaskProvider>(feedback); }

void OpenedFileTest::useRecordingTools(TaskProvider& provider) {
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    // QueueCall has room for videos, audios and images only, so project tools keep what the
    // provider gave them.
    if (tool.inputKind == InputKind::project) continue;
    provider.setTool(std::make_unique<RecordingTool>(provider, tool.from, calls));
  }
}

bool OpenedFileTest::waitForCalls(size_t count) {
  // Waits for at least `count`, then demands exactly that many: with 3 entries, waitForCalls(2)
  // stops waiting at once and returns false.
  return waitUntil([&] { return calls->size() >= count; }) && calls->size() == count;
}

void OpenedFileTest::load(OpenedFileDialogState& state) { awaitTask(state.loadFile()); }

void click(QWidget* widget) {
  // A fatal assertion leaves only this function; the calling test carries on after the failure.
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

}  // namespace opened_file_test
