/*
 * Builds the editor page over fakes and keeps the handles the tests steer it by. show() makes the
 * theme window, gives a new provider the result of services(), and puts the page on a blocking
 * layer that covers the window. The service lambdas hold the fixture itself, so changes to known,
 * delays, playerSize and database reach a page already open. settle is copied when services() runs
 * and has to be set before show().
 */
#include "video_editor/editor_page_fixture.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include "screens/video_editor/video_editor.h"
#include "support/fake_play_clock.h"
#include "widgets/overlay_layer.h"
#include "widgets/player/video_clip_player.h"

namespace editor_test {

namespace {

// Taken by value: the coroutine frame keeps its own copies while it sleeps, so later changes to
// the fixture's maps do not reach a probe under way.
QCoro::Task<std::optional<MediaInformation>> pageProbeOf(std::map<QString, MediaInformation> known,
                                                         std::map<QString, int> delays, QString path) {
  const auto delay = delays.find(path);
  if (delay != delays.end()) co_await QCoro::sleepFor(std::chrono::milliseconds(delay->second));
  const auto found = known.find(path);
  if (found == known.end()) co_return std::nullopt;
  co_return found->second;
}

QCoro::Task<void> countedResize(int* count) {
  ++*count;
  co_return;
}

}  // namespace

void EditorPageTest::SetUp() {
  EditorTest::SetUp();
  known[kPageClipA] = fakeInfo(kPageClipA, QSize(1920, 1080), 1, "10.000");
  known[kPageClipB] = fakeInfo(kPageClipB, QSize(1920, 1080), 1, "6.000");
  database = &runDatabase();
}

void EditorPageTest::TearDown() {
  // The window takes the page down before the broken database, which `database` may point into, is
  // destroyed.
  window.reset();
  broken.reset();
  EditorTest::TearDown();
}

VideoEditorServices EditorPageTest::services() {
  VideoEditorServices s;
  s.makePlayer = [this] {
    auto fake = std::make_unique<test_support::FakeVideoPlayer>();
    fake->openSize = playerSize;
    fake->openDuration = std::chrono::seconds(60);
    // Borrowed: the VideoClipPlayer below owns the fake, so an entry may be used only while that
    // player lives.
    players.push_back(fake.get());
    return std::make_unique<VideoClipPlayer>(std::move(fake));
  };
  s.makeClock = [] { return std::make_unique<test_support::FakePlayClock>(); };
  s.probe = [this](QString path) { return pageProbeOf(known, delays, std::move(path)); };
  s.database = [this]() -> AppDatabase& { return *database; };
  s.feedback = feedback;
  s.loadSettle = settle;
  return s;
}

PlaygroundUi::VideoEditor* EditorPageTest::show(std::optional<VideoEditorOptions> document, const Fh& set) {
  window = std::make_unique<ThemeProvider>(set);
  window->resize(1000, 730);
  auto provider = std::make_unique<VideoEditorProvider>(std::move(document), services());
  auto* page = new PlaygroundUi::VideoEditor(
      std::move(provider), [this](VideoEditorOptions doc) { exported.push_back(std::move(doc)); }, [this] { ++closes; },
      [this] { return countedResize(&resizes); });
  sheet = new OverlayLayer(window.get(), OverlayLayer::Barrier::blocking, page);
  sheet->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
  window->show();
  sheet->open();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return page;
}

void EditorPageTest::breakDatabase() {
  broken = std::make_unique<BrokenDatabase>(folder("gone"));
  database = &broken->get();
}

int EditorPageTest::storedCount() { return storedPlaygroundCount(); }

// Only the press is sent, with no release, and straight to the target, so the focus does not
// decide who gets it.
void EditorPageTest::key(QWidget* target, int code, bool autoRepeat, Qt::KeyboardModifiers modifiers,
                         const QString& text) {
  QKeyEvent press(QEvent::KeyPress, code, modifiers, text, autoRepeat);
  QApplication::sendEvent(target, &press);
}

}  // namespace editor_test
