// Renders the outputs page, its rows, its menu and the shared entry fields in the dark and the
// light colour set to PNG files, for looking at. Runs only when TERVIK_GALLERY_DIR names the
// folder to write to.

#include <chrono>
#include <memory>

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/output_list/history_list.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_list_page.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/window.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"
#include "widgets/numeric_text_field.h"
#include "widgets/output_widgets/output_file_popup.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/popup_menus/task_from_popup.h"
#include "widgets/sliver_scroll_view.h"

namespace {

using namespace std::chrono_literals;
using outputs_test::OutputsTest;
using outputs_test::waitUntil;

// Empty when the variable is not set, which SetUp() takes as the sign to skip the test.
QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// Grabs the whole top-level window that holds `widget`, so any child gives the same picture. The
// return type has to stay void because ASSERT_TRUE leaves with a bare return; that ends only this
// helper, and the calling test goes on to its next picture.
void save(QWidget* widget, const QString& name) {
  const QString path = QDir(galleryDir()).filePath(name + ".png");
  ASSERT_TRUE(widget->window()->grab().save(path)) << path.toStdString();
}

// The colour is looked up at paint time from the theme around the widget, so one class serves both
// colour sets.
class Page : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

class WindowColour : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).window);
  }
};

class OutputsGallery : public OutputsTest {
 protected:
  void SetUp() override {
    // Leaves before the base set-up and before any folder is made; gtest then does not run the
    // test body.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    OutputsTest::SetUp();
    QDir().mkpath(galleryDir());
    pictures = folder("pictures");
    // A real image on disk, shared as the thumbnail of the live rows and of the history rows that
    // are neither audio nor resized images.
    still = fixtures::stillImage(pictures, "frame.jpg", QSize(320, 180));
    photo = fixtures::stillImage(pictures, "photo.png", QSize(400, 300));
  }

  // A record built by hand, with no task behind it. Its paths are made up from `name`:
  // "birthday_party" gives /videos/birthday_party.mov as input and /videos/birthday_party_(1).mp4
  // as output. Only the thumbnail is a real file.
  std::shared_ptr<OutputFile> live(TaskFrom from, OutputStatus status, const QString& name) {
    auto record = std::make_shared<OutputFile>(from, MediaInformation(), QStringLiteral("/videos/%1.mov").arg(name),
                                               status);
    record->outputPath = QStringLiteral("/videos/%1_(1).mp4").arg(name);
    record->thumbnailPath = still;
    return record;
  }

  // Stores six finished records of different kinds, so that one page shows video, audio, image and
  // GIF rows together. Call it before a page is created, since the tests wait only for the page's
  // own loading.
  void storeHistory() {
    const struct {
      TaskFrom from;
      const char* name;
    } rows[] = {
        {TaskFrom::videoCompressor, "holiday_in_the_mountains_with_a_very_long_file_name_that_wraps"},
        {TaskFrom::audioExtractor, "interview"},
        {TaskFrom::imageResizer, "photo"},
        {TaskFrom::gifMaker, "cat_jump"},
        {TaskFrom::videoConverter, "screen_recording"},
        {TaskFrom::audioConverter, "podcast_episode_12"},
    };
    // Grows by one for each row, so the second argument of finished() runs 0, 60, 120 up to 300
    // and no two rows share a value.
    int age = 0;
    for (const auto& row : rows) {
      OutputFile file = finished(row.from, age++ * 60, QString::fromLatin1(row.name));
      // Input and output both point to the real photo here, unlike the made-up paths of the other
      // rows.
      if (row.from == TaskFrom::imageResizer) {
        file.inputPath = photo;
        file.outputPath = photo;
      } else if (row.from == TaskFrom::audioExtractor || row.from == TaskFrom::audioConverter) {
        file.outputPath = QStringLiteral("/music/%1.mp3").arg(QString::fromLatin1(row.name));
        // Audio rows are stored without a picture, so the gallery also shows how a row looks when
        // it has none.
        file.thumbnailPath = std::nullopt;
      } else {
        file.thumbnailPath = still;
      }
      // 75 seconds is more than a minute, so the time taken has both a minute and a seconds part
      // to show.
      file.timeTook = std::chrono::seconds(75);
      store(file);
    }
  }

  QString pictures;
  QString still;
  QString photo;
};

// Saves up to four pictures for each colour set: the top of the page, the history, a selection and
// an open menu. The history is stored once and read by both passes, while the live rows belong to
// a provider made anew in each pass.
TEST_F(OutputsGallery, OutputsPage) {
  storeHistory();
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    TaskProvider provider(std::make_shared<RecordingFeedback>());
    auto running = live(TaskFrom::videoCompressor, OutputStatus::running, "wedding_ceremony");
    Statistics stats;
    stats.percentage = 42.17;
    running->lastStats = stats;
    provider.outputs.insert(running);
    // Set by hand because no worker runs here: it ties the provider's running task to the record
    // inserted above.
    provider.runningId = running->id;
    provider.outputs.insert(live(TaskFrom::videoConverter, OutputStatus::inQueue, "birthday_party"));
    auto failed = live(TaskFrom::videoResizer, OutputStatus::failed, "drone_footage");
    failed->failReason = QStringLiteral(
        "The output is 0.40 s long where 2.00 s was expected: the input may be damaged or cut short. The file was "
        "kept.");
    provider.outputs.insert(failed);
    provider.outputs.insert(live(TaskFrom::gifMaker, OutputStatus::cancelled, "funny_moment"));

    auto* scope = new Page;
    // Done before the page is created under `scope`, so the provider is already in place while the
    // page's constructor runs.
    TaskProviderBase::provide(scope, &provider);
    auto* page = new OutputListPage(&provider, Cache::database(), &Cache::refreshNotifier(), 0ms, scope);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // Declared after `provider` and therefore destroyed before it, so the window goes while the
    // provider that the page points to still exists.
    ThemeProvider holder(*set, scope);
    holder.resize(610, 620);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); }));
    // The loading flag speaks only for the controller; this pause lets the event loop lay out and
    // paint the rows before the grab.
    QTest::qWait(300);
    save(&holder, QStringLiteral("outputs_page_top_%1").arg(setName(*set)));

    page->scrollView()->setScrollOffset(430);
    QTest::qWait(200);
    save(&holder, QStringLiteral("outputs_page_history_%1").arg(setName(*set)));

    page->controller()->toggleSelectAll(true);
    // Comes after select-all because it works on the selection that call leaves. Index 1 needs at
    // least two history rows; storeHistory() gave six.
    page->controller()->toggleRowSelection(page->controller()->history().at(1).id, true);
    // Stops one short of the end, whereas the collapsed bar test scrolls all the way.
    page->scrollView()->setScrollOffset(page->scrollView()->maxScrollOffset() - 1);
    QTest::qWait(200);
    save(&holder, QStringLiteral("outputs_page_selection_%1").arg(setName(*set)));

    const QString firstId = page->controller()->history().first().id;
    // Back to the history's offset before asking for the first row's tile. Without a tile or a
    // menu the picture is left out and the test still passes.
    page->scrollView()->setScrollOffset(430);
    QTest::qWait(100);
    if (OutputListTile* tile = page->historyList()->tileFor(firstId)) {
      if (tile->menu()) {
        tile->menu()->openMenu();
        QTest::qWait(500);
        save(&holder, QStringLiteral("outputs_menu_%1").arg(setName(*set)));
      }
    }
  }
}

// Two colour sets times two window kinds give four pictures. The provider has no live records, so
// the stored history alone fills the list.
TEST_F(OutputsGallery, CollapsedBarWithAndWithoutACompositor) {
  storeHistory();
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    for (bool translucent : {true, false}) {
      // Set before the widgets exist, so they are built and painted under the same value. It is
      // global rather than tied to this window, hence the reset after the loops.
      setWindowIsTranslucent(translucent);
      TaskProvider provider(std::make_shared<RecordingFeedback>());
      // The page lies on the window's own colour, as in the program.
      auto* scope = new WindowColour;
      auto* page = new OutputListPage(&provider, Cache::database(), &Cache::refreshNotifier(), 0ms, scope);
      auto* layout = new QVBoxLayout(scope);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(page);
      ThemeProvider holder(*set, scope);
      holder.resize(610, 400);
      holder.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
      ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); }));
      // The furthest offset depends on the rows, so it is read only after loading has ended.
      page->scrollView()->setScrollOffset(page->scrollView()->maxScrollOffset());
      QTest::qWait(300);
      save(&holder, QStringLiteral("outputs_bar_collapsed_%1_%2")
                        .arg(translucent ? "composited" : "opaque", setName(*set)));
    }
  }
  setWindowIsTranslucent(true);
}

// Stores no history and adds no live records. It still waits for loading to end, so that the
// picture shows the empty page and not the loading one.
TEST_F(OutputsGallery, EmptyHistory) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    TaskProvider provider(std::make_shared<RecordingFeedback>());
    auto* scope = new Page;
    auto* page = new OutputListPage(&provider, Cache::database(), nullptr, 0ms, scope);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    ThemeProvider holder(*set, scope);
    holder.resize(610, 620);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); }));
    QTest::qWait(100);
    save(&holder, QStringLiteral("outputs_page_empty_%1").arg(setName(*set)));
  }
}

TEST_F(OutputsGallery, EntryFieldsAndFilter) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    auto* page = new Page;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    auto* number = new NumericTextField(30, {}, "30");
    number->setFixedSize(70, 30);
    auto* empty = new NumericTextField(0, {}, "1920");
    // Emptied after construction, so the picture shows a field without any text beside one that
    // holds a number.
    empty->editor()->clear();
    empty->setFixedSize(70, 30);
    auto* time = new DurationTextField("01:02:03", {});
    time->setFixedSize(90, 30);
    auto* focused = new DurationTextField("00:30", {});
    focused->setFixedSize(90, 30);
    row->addWidget(number);
    row->addWidget(empty);
    row->addWidget(time);
    row->addWidget(focused);
    row->addWidget(new TaskFromPopup(TaskFrom::videoFlipRotate, {}));
    row->addStretch(1);
    ThemeProvider holder(*set, page);
    holder.resize(610, 160);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // Qt gives keyboard focus only to a widget in the active window, so the window is activated
    // before the field asks for focus; the pause then lets both take effect.
    holder.activateWindow();
    focused->setFocus();
    QTest::qWait(100);
    save(&holder, QStringLiteral("entry_fields_%1").arg(setName(*set)));
  }
}

}  // namespace
