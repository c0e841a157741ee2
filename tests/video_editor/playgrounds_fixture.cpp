/*
 * Fills the cache's database with numbered playgrounds and puts a list controller, or the whole
 * page in a window, over it. The number fixes a document's id, name, length and time, so a test
 * can work out what a row must show. Page tests run the base set-up first, then build the window,
 * the state holder and the page in that order.
 */
#include "video_editor/playgrounds_fixture.h"

#include <vector>

#include <QDate>
#include <QDateTime>
#include <QSizeF>
#include <QTime>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/engine_test_host.h"
#include "models/app_database.h"
#include "providers/task_provider.h"
#include "screens/video_editor/playground_parts.h"
#include "screens/video_editor/playgrounds_list_controller.h"
#include "screens/video_editor/video_editor_home_page.h"
#include "support/await_task.h"
#include "utils/cache/cache.h"

namespace editor_test {

// The number is padded to 12 decimal digits: idOf(7) ends in 000000000007.
QString idOf(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

VideoEditorOptions stored(int n, const QString& file) {
  std::vector<ClipModel> clips{clip(file, 0, 5000 + n * 1000, QSizeF(1920, 1080)),
                               clip(file, 9000, 12000, QSizeF(1920, 1080))};
  VideoEditorOptions doc = document(std::move(clips), {}, 1.0, "1:1", "blur");
  doc.id = idOf(n);
  doc.fileName = QStringLiteral("playground %1").arg(n);
  // The minute wraps at 60, since QTime(9, 60) would be invalid; 3 and 63 both give 09:03.
  doc.lastRun = QDateTime(QDate(2026, 12, 14), QTime(9, n % 60));
  return doc;
}

void PlaygroundsTest::storeMany(int count) {
  for (int n = 1; n <= count; ++n) save(stored(n));
}

void PlaygroundsTest::save(const VideoEditorOptions& doc) {
  test_support::awaitTask(Cache::database().addToPlaygrounds(QString::fromStdString(doc.toJson().dump()), doc.id));
}

int PlaygroundsTest::storedCount() { return test_support::awaitTask(Cache::database().getTotalPlaygroundsCount()); }

std::unique_ptr<PlaygroundsListController> PlaygroundsTest::controller(std::chrono::milliseconds delay) {
  return std::make_unique<PlaygroundsListController>(Cache::database(), feedback, delay);
}

PlaygroundsPageTest::PlaygroundsPageTest() = default;
PlaygroundsPageTest::~PlaygroundsPageTest() = default;

void PlaygroundsPageTest::SetUp() {
  PlaygroundsTest::SetUp();
  window = std::make_unique<QWidget>();
  window->resize(810, 620);
  host = std::make_unique<EngineTestHost>(window.get());
  provider = std::make_unique<TaskProvider>(feedback);
  TaskProviderBase::provide(window.get(), provider.get());
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // The window is the parent and deletes the page, so this plain pointer dangles once the window
  // is reset.
  page =
      new VideoEditorHomePage(provider.get(), Cache::database(), feedback, std::chrono::milliseconds(0), window.get());
  layout->addWidget(page);
  window->show();
}

void PlaygroundsPageTest::TearDown() {
  host.reset();
  // Takes the page down while the provider it was given still exists; only then is the provider
  // disposed and freed.
  window.reset();
  provider->dispose();
  provider.reset();
  PlaygroundsTest::TearDown();
}

int PlaygroundsPageTest::rowCount() const { return static_cast<int>(page->findChildren<PlaygroundRow*>().size()); }

}  // namespace editor_test
