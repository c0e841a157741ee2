// Renders the three viewers and the trim editors' timeline in both colour sets to PNG files, for
// looking at. Runs only when TERVIK_GALLERY_DIR names the folder to write to. Under X (xvfb-run)
// the video plays through libmpv's render API; elsewhere through libmpv without output (the
// picture stays black).

#include <cmath>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "player/player_test_support.h"
#include "providers/theme_provider.h"
#include "screens/viewers/audio_player_controller.h"
#include "screens/viewers/audio_player_screen.h"
#include "screens/viewers/image_view_screen.h"
#include "screens/viewers/one_shot_timer.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_player_screen.h"
#include "screens/viewers/zoomable_image_view.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/editor_registry.h"
#include "widgets/player/mpv_audio_player.h"
#include "widgets/player/mpv_core.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/player/player_factory.h"
#include "widgets/timeline/position_marker.h"
#include "widgets/timeline/timeline_model.h"
#include "widgets/timeline/timeline_ruler.h"
#include "widgets/timeline/zoom_slider.h"

namespace {

using namespace std::chrono_literals;
using test_support::waitUntil;

// Empty when the variable is not set, which the tests take as the sign to skip.
QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }
bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The pointer moves over `widget` (offscreen there is no pointer to move).
void movePointer(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers before it returns, so the widget has handled the movement when the caller
  // goes on.
  QApplication::sendEvent(widget, &move);
}

// The ASSERT leaves only this helper: a picture that cannot be written marks the test as failed,
// but the calling test goes on to its next picture.
void save(QWidget* widget, const QString& name) {
  const QString path = QDir(galleryDir()).filePath(name + ".png");
  ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// The parameter picks the colour set, true for dark, so each test of this class runs twice and
// puts the set's name into its file names.
class ViewerGallery : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // A skip in SetUp returns at once and keeps the test body from running, so no folder is made
    // from an empty path.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    QDir().mkpath(galleryDir());
  }
  const Fh& set() const { return GetParam() ? Fh::darkSet() : Fh::lightSet(); }
};

TEST_P(ViewerGallery, VideoPlayer) {
  const QString clip = player_test::tracksClip();
  MpvVideoPlayer::Options options;
  options.videoOutput = onX();
  options.audioOutput = false;
  // The timer is built on a reference to this clock. Declared before the host, the clock is
  // destroyed after it.
  auto clock = std::make_shared<player_test::FakeClock>();
  auto window = std::make_shared<player_test::FakeWindow>();
  auto* screen = new VideoPlayerScreen(clip, std::make_unique<MpvVideoPlayer>(options),
                                       std::make_unique<player_test::FakeTimer>(*clock), window);
  ThemeProvider host(set(), screen);
  host.resize(900, 680);
  host.show();
  ASSERT_TRUE(waitUntil([&] { return screen->controller()->isPlaying(); }));
  movePointer(screen, QPoint(450, 300));
  // Real time passes here but the fake clock stands still, so the bars can fade in and frames
  // arrive without the hiding delay running out.
  QTest::qWait(1200);
  const QString prefix = QString("video_player_%1_").arg(setName(set()));
  save(&host, prefix + "controls");
  // Only this step ends the delay of 1500 ms. The fade that follows runs in real time, hence the
  // wait for an opacity of exactly 0.
  clock->advance(1500ms);
  ASSERT_TRUE(waitUntil([&] { return screen->barsOpacity() == 0.0; }));
  save(&host, prefix + "hidden");
  // Pausing brings the bars back without any movement of the pointer, and the short wait covers
  // their fade.
  screen->controller()->playOrPause();
  QTest::qWait(300);
  save(&host, prefix + "paused");
  screen->controller()->playOrPause();
  host.showFullScreen();
  QTest::qWait(600);
  // Without a window manager (Xvfb, offscreen) nobody grants full screen: take the screen's size.
  if (host.size() == QSize(900, 680) && host.screen()) host.setGeometry(host.screen()->geometry());
  QTest::qWait(300);
  // Playback goes on and the hover flag was cleared above, so the bars need a new movement to be
  // in this picture.
  movePointer(screen, QPoint(500, 400));
  QTest::qWait(600);
  save(&host, prefix + "fullscreen");
  // Waits until closing is complete while the host still stands, so the player is not left to the
  // destructors at the end of the test.
  test_support::awaitTask(screen->controller()->close());
}

TEST_P(ViewerGallery, AudioPlayer) {
  const QString dir = player_test::mediaDir();
  const QString song = fixtures::audioOnly(dir, "gallery_song.mp3", 200);
  const QString cover = fixtures::stillImage(dir, "gallery_cover.png", QSize(200, 200));
  // The card gets its player from the factory, not from an argument, so the maker must be set
  // before the card opens. The factory outlives this test, which is why the maker is emptied again
  // at the end.
  PlayerFactory::setAudioMaker([] { return std::make_unique<MpvAudioPlayer>(MpvAudioPlayer::Options{.audioOutput = false}); });
  AudioPlayerScreen* card = nullptr;
  // The registry keeps this callback, and the callback writes to the local `card`. It has to be
  // taken out again before the function returns, or the registry would hold a reference to a
  // variable that is gone.
  EditorRegistry::instance().setAudioPlayer([&](const QString& path, const std::optional<QString>& c, const QString& t) {
    card = new AudioPlayerScreen(path, c, t);
    return card;
  });
  for (bool withCover : {true, false}) {
    auto* page = new QWidget;
    ThemeProvider host(set(), page);
    host.resize(810, 620);
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    // The page is a bare widget that paints nothing of its own, so the host fills the area behind
    // the card with the set's background.
    palette.setColor(QPalette::Window, set().background);
    host.setPalette(palette);
    host.show();
    EditorRegistry::instance().openAudioPlayer(page, song, withCover ? std::optional<QString>(cover) : std::nullopt,
                                               "A very long song title that does not fit.mp3");
    // The card shows its slider only once it knows a position, so waiting for playback alone could
    // give a picture without one.
    ASSERT_TRUE(waitUntil([&] { return card && card->controller()->hasPosition(); }));
    QTest::qWait(1300);
    save(&host, QString("audio_player_%1_%2").arg(setName(set()), withCover ? "cover" : "no_cover"));
    card->controller()->close();
    // Cleared so that the next round's wait cannot succeed on the card just closed.
    card = nullptr;
  }
  EditorRegistry::instance().setAudioPlayer({});
  PlayerFactory::setAudioMaker({});
}

TEST_P(ViewerGallery, ImageViewer) {
  const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // The HEIC picture below goes through ImageMagick, so the helper must know the tool's path
  // before the screen starts to load.
  test_support::awaitTask(TaskHelper::instance().initialize(support, "ffmpeg", "/usr/bin/convert", QDir::tempPath()));
  const QString dir = player_test::mediaDir();
  const QString png = fixtures::stillImage(dir, "gallery_picture.png", QSize(1200, 800));
  const QString heic = QDir(dir).filePath("gallery_picture.heic");
  // Made from the PNG by the same tool; where ImageMagick cannot write HEIC the test stops here
  // rather than at the viewer.
  ASSERT_TRUE(fixtures::runTool("/usr/bin/convert", {png, heic}));
  auto* screen = new ImageViewScreen(heic, std::make_shared<player_test::FakeWindow>());
  ThemeProvider host(set(), screen);
  host.resize(900, 680);
  host.show();
  ASSERT_TRUE(waitUntil([&] { return screen->imageView()->state() == ZoomableImageView::State::shown; }));
  const QString prefix = QString("image_viewer_%1_").arg(setName(set()));
  save(&host, prefix + "fitted");
  // The anchor is the middle of the 900 x 680 window, so the enlarged picture stays centred.
  screen->imageView()->zoomAt(QPointF(450, 340), 3);
  save(&host, prefix + "zoomed");
  auto* broken = new ImageViewScreen("/nowhere/broken.png", std::make_shared<player_test::FakeWindow>());
  ThemeProvider brokenHost(set(), broken);
  brokenHost.resize(900, 680);
  brokenHost.show();
  ASSERT_TRUE(waitUntil([&] { return broken->imageView()->state() == ZoomableImageView::State::failed; }));
  save(&brokenHost, prefix + "unreadable");
}

// The last argument turns the parameter into the end of the test's name, so a run can be filtered
// by "dark" or "light" instead of by 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothSets, ViewerGallery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

// The trim editors' ruler, the playhead and two markers (one hovered) at three zooms.
TEST(TimelineGallery, RulerAndMarkers) {
  if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    // Each pair of set and zoom gets its own model and window, six pictures in all, so no
    // playhead, marker or offset carries over.
    for (double zoom : {20.0, 61.0, 0.5}) {
      TimelineModel model(player_test::videoTrimConfig());
      model.setPixelsPerSecond(zoom);
      // The scroll range has to be widened before the jump; 3 s is an offset of 60 at zoom 20 and
      // 183 at zoom 61.
      static_cast<PlainTimelineScroll*>(model.scroll())->setMaxOffset(1e6);
      model.scroll()->jumpTo(zoom * 3);  // 3 s scrolled away
      auto* page = new QWidget;
      auto* column = new QVBoxLayout(page);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      column->addWidget(new TimelineRuler(&model));
      auto* lane = new QWidget;
      lane->setFixedHeight(160);
      column->addWidget(lane);
      auto* slider = new ZoomSlider(&model);
      column->addWidget(slider, 0, Qt::AlignRight);
      ThemeProvider host(*set, page);
      host.resize(900, 230);
      host.show();
      model.setPlayhead(7s);
      model.addMarker(9s);
      model.addMarker(12s);
      // The empty time stands for the playhead, which takes its place from the model; the other
      // two match the markers added above.
      for (auto time : {std::optional<Timeline::Duration>(), std::optional<Timeline::Duration>(9s),
                        std::optional<Timeline::Duration>(12s)}) {
        auto* marker = new PositionMarker(&model, time, lane);
        // boxLeft() counts from the start of the timeline, so the scroll offset is taken off, and
        // 8 more because the box begins 8 inside its widget. At zoom 20 the 9 s marker gives 177.5
        // - 8 - 60 = 109.5, so 109. floor also rounds down left of zero, where a plain cast would
        // round towards it.
        marker->move(int(std::floor(marker->boxLeft() - 8 - model.scroll()->offset())), 0);
        // The lane is already visible, and Qt leaves a child added to a visible parent hidden
        // until it is shown.
        marker->show();
        // An empty optional never equals 12 s, so the playhead is passed over and one marker alone
        // is hovered.
        if (time == 12s) {
          const QPointF at(8 + 2.5, 60);
          QMouseEvent move(QEvent::MouseMove, at, marker->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(marker, &move);
        }
      }
      QTest::qWait(20);
      save(&host, QString("timeline_%1_zoom%2").arg(setName(*set)).arg(zoom));
    }
  }
}

}  // namespace
