// The playground editor's preview, crop box and tool bar over fake players and a hand-ticked
// clock: the geometry of each form, the crop write-back, and the tool bar's rules.
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/blur_backdrop.h"
#include "screens/video_editor/buttons_bar.h"
#include "screens/video_editor/buttons_bar_state.h"
#include "screens/video_editor/crop_area.h"
#include "screens/video_editor/editor_video_player.h"
#include "screens/video_editor/import_card.h"
#include "screens/video_editor/playground_rects.h"
#include "support/await_task.h"
#include "support/fake_play_clock.h"
#include "support/fake_players.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "video_editor/editor_test_support.h"
#include "widgets/file_picker.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/player/video_clip_player.h"
#include "widgets/timeline/thin_slider.h"

namespace {

using namespace std::chrono_literals;
using editor_test::EditorTest;
using editor_test::fakeInfo;
using PlaygroundUi::ButtonsBar;
using PlaygroundUi::ButtonsBarState;
using PlaygroundUi::CropArea;
using PlaygroundUi::EditorVideoPlayer;
using PlaygroundUi::ImportCard;
using PlaygroundRects::Form;
using test_support::awaitTask;
using test_support::FakePlayClock;
using test_support::FakeVideoPlayer;
using test_support::waitUntil;

// Drives a real VideoEditorProvider whose players, clock and file probe are replaced by fakes, and
// checks what the widgets built on it show. A widget test makes an editor, builds a preview, crop
// box or tool bar on it, then calls the editor or sends mouse events and reads back geometry, clip
// fields or labels. Adding a file runs the fixture's probe first, which records the path and sets
// the picture size that the next fake player takes. The plain geometry tests need no editor; their
// hand-worked numbers also back the helpers that later tests use to compute expected rectangles.
const QString kWide = "/media/wide.mp4";  // 1920x1080, one audio stream
const QString kTracks = "/media/tracks.mp4";  // 1920x1080, two audio streams
const QString kTall = "/media/tall.mp4";  // 1080x1920, no audio
const QString kFourThree = "/media/four_three.mp4";  // 640x480, one audio stream

// Compares the four numbers one by one, so a failure tells which edge or side is off. The
// tolerance absorbs rounding in scaled values such as 113.90625.
void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 0.01) {
  EXPECT_NEAR(actual.left(), expected.left(), tolerance);
  EXPECT_NEAR(actual.top(), expected.top(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// sendEvent delivers at once, so the widget has handled the event when this returns. On a release
// the held buttons are empty, because Qt leaves the button that was just let go out of that set.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Presses at `from`, moves in a few steps to `to` and lets go.
void drag(QWidget* widget, QPointF from, QPointF to) {
  sendMouse(widget, QEvent::MouseButtonPress, from);
  // The points are measured from the start, so errors don't add up: 320 to 220 gives 295, 270, 245
  // and 220. The fourth move already lands on `to`, so the release adds no distance.
  for (int i = 1; i <= 4; ++i) sendMouse(widget, QEvent::MouseMove, from + (to - from) * (i / 4.0));
  sendMouse(widget, QEvent::MouseButtonRelease, to);
}

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

// The map and the path are taken by value because a coroutine keeps its own copies of such
// parameters. A delayed probe can then resume after the calling lambda has returned, and changes
// to the fixture's map don't reach it.
QCoro::Task<std::optional<MediaInformation>> probeOf(std::map<QString, MediaInformation> known, QString path,
                                                     std::chrono::milliseconds delay) {
  // With a zero delay nothing is awaited and the result is ready when the call returns. A positive
  // delay holds a probe open long enough for a test to look at the state in between.
  if (delay.count() > 0) {
    QCoro::Task<void> pause = TaskProviderBase::pauseFor(delay);
    co_await std::move(pause);
  }
  const auto found = known.find(path);
  // A path the fixture doesn't know gives no information; tests use this to stand for an
  // unreadable file.
  if (found == known.end()) co_return std::nullopt;
  co_return found->second;
}

// Supplies editors with fake services and the tables that steer them. The service lambdas capture
// the fixture, so an editor must not outlive it; the tests keep theirs as locals in the test body.
class PreviewTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    known[kWide] = fakeInfo(kWide, QSize(1920, 1080), 1, "10.000");
    known[kTracks] = fakeInfo(kTracks, QSize(1920, 1080), 2, "6.000");
    // Only the first stream gets a language. The second stays as fakeInfo makes it, so the track
    // menu has one named and one unnamed entry to show.
    known[kTracks].audioStreams[0].tags = Json::object({{"language", "eng"}});
    known[kTall] = fakeInfo(kTall, QSize(1080, 1920), 0, "4.000");
    known[kFourThree] = fakeInfo(kFourThree, QSize(640, 480), 1, "3.000");
    sizes[kWide] = QSize(1920, 1080);
    sizes[kTracks] = QSize(1920, 1080);
    sizes[kTall] = QSize(1080, 1920);
    sizes[kFourThree] = QSize(640, 480);
  }

  void TearDown() override {
    // A test's picker may hold references to locals that are gone by now, such as the count of
    // picks. Clearing it keeps a later test from calling it.
    setFilePickerForTesting({});
    EditorTest::TearDown();
  }

  std::unique_ptr<VideoEditorProvider> makeEditor() {
    VideoEditorServices s;
    s.makePlayer = [this] {
      auto fake = std::make_unique<FakeVideoPlayer>();
      // The picture's size follows the file it opens.
      fake->openSize = nextSize;
      // Longer than the durations in the probe table, so a total such as 00:10 in the tool bar
      // can't have come from the player.
      fake->openDuration = 60s;
      // The flag works once: it is cleared as soon as one player has taken the failure, so players
      // made later open normally.
      if (failNextOpen) {
        fake->openFailure = QStringLiteral("This file cannot be played.");
        failNextOpen = false;
      }
      return std::make_unique<VideoClipPlayer>(std::move(fake));
    };
    s.makeClock = [this] {
      auto fake = std::make_unique<FakePlayClock>();
      clock = fake.get();
      return fake;
    };
    // The size is handed over through nextSize, so the player for a file must be made before
    // another file's probe starts, or it would take the wrong size. An unknown path leaves the
    // last size in place. The path is moved only after its other uses.
    s.probe = [this](QString path) {
      probed << path;
      if (sizes.count(path)) nextSize = sizes[path];
      return probeOf(known, std::move(path), probeDelay);
    };
    // The return type is spelled out because a lambda's deduced type would drop the reference and
    // try to return a copy of the database.
    s.database = []() -> AppDatabase& { return Cache::database(); };
    s.feedback = feedback;
    s.loadSettle = 0ms;
    return std::make_unique<VideoEditorProvider>(std::nullopt, std::move(s));
  }

  // Each add is finished before the next begins, so the clips stand in the order of the paths.
  // Tests that pass several files count on the first one being current afterwards.
  std::unique_ptr<VideoEditorProvider> editorWith(const QStringList& paths, double ratio = 1.0) {
    auto editor = makeEditor();
    editor->aspectRatio = ratio;
    for (const QString& path : paths) awaitTask(editor->addFile(path));
    return editor;
  }

  std::map<QString, MediaInformation> known;
  // Every file an add has probed, in order (an add probes first thing).
  QStringList probed;
  // Kept apart from the probe results because the two reach the editor by different ways: `known`
  // answers the probe, while this sets what the fake player reports.
  std::map<QString, QSize> sizes;
  QSize nextSize{1920, 1080};
  std::chrono::milliseconds probeDelay{0};
  bool failNextOpen = false;
  FakePlayClock* clock = nullptr;
};

// ---- Geometry ----

TEST(PlaygroundRectsTest, PreviewIs360HighAtTheVideosRatio) {
  // The height is fixed and the width follows: 1920 x 360 / 1080 = 640, and 1080 x 360 / 1920 =
  // 202.5. The half is kept here; rounding to whole pixels comes only with the widgets.
  EXPECT_EQ(PlaygroundRects::previewSize(QSizeF(1920, 1080)), QSizeF(640, 360));
  EXPECT_EQ(PlaygroundRects::previewSize(QSizeF(1080, 1920)), QSizeF(202.5, 360));
  EXPECT_EQ(PlaygroundRects::previewSize(QSizeF()), QSizeF(360, 360));  // not known yet
  // The output box takes a ratio instead of a size: 360 x 9 / 16 = 202.5 and 360 x 2 = 720. It can
  // therefore be wider than the preview of the video itself.
  EXPECT_EQ(PlaygroundRects::outputBox(9.0 / 16), QSizeF(202.5, 360));
  EXPECT_EQ(PlaygroundRects::outputBox(2.0), QSizeF(720, 360));
}

// The crop fields are in video pixels and may be missing one by one, while `expected` is in
// preview units, a third of that scale for a 1920 by 1080 video.
struct RectsCase {
  const char* name;
  std::optional<QSizeF> cropSize;
  std::optional<QPointF> cropOffset;
  double ratio;
  QRectF expected;
};

TEST(PlaygroundRectsTest, CropRectangleFromTheClip) {
  // Without a crop the box is as large as the preview allows: 2:1 is limited by the width of 640,
  // so it is 320 high with 20 left above. Stored values are divided by 3, as 1080 becomes 360: 960
  // by 540 at (480, 270) turns into 320 by 180 at (160, 90).
  const RectsCase cases[] = {
      {"no crop: the largest 1:1 box, centred", {}, {}, 1.0, QRectF(140, 0, 360, 360)},
      {"no crop: 9:16 box, centred", {}, {}, 9.0 / 16, QRectF(218.75, 0, 202.5, 360)},
      {"no crop: 2:1 is wider than the video", {}, {}, 2.0, QRectF(0, 20, 640, 320)},
      {"stored crop in video pixels", QSizeF(960, 540), QPointF(480, 270), 1.0, QRectF(160, 90, 320, 180)},
      {"size without offset is centred", QSizeF(960, 540), {}, 1.0, QRectF(160, 90, 320, 180)},
      {"offset without size takes the ratio's size", {}, QPointF(0, 0), 1.0, QRectF(0, 0, 360, 360)},
  };
  for (const RectsCase& c : cases) {
    // The checks sit on the same lines for all the cases, so the name is what tells a failing one
    // apart.
    SCOPED_TRACE(c.name);
    ClipModel clip = editor_test::clip(kWide, 0, 1000, QSizeF(1920, 1080));
    clip.cropSize = c.cropSize;
    clip.cropOffset = c.cropOffset;
    const PlaygroundRects::Rects rects = PlaygroundRects::getRects(clip, QSizeF(1920, 1080), c.ratio);
    expectRect(rects.preview, QRectF(0, 0, 640, 360));
    expectRect(rects.crop, c.expected);
  }
}

TEST(PlaygroundRectsTest, BoxToVideoPixelsAndBack) {
  const QSizeF video(1920, 1080);
  const QSizeF preview(640, 360);
  // The way back multiplies by 1080 / 360 = 3: the side 360 becomes 1080 and the left edge 140
  // becomes 420.
  const PlaygroundRects::Crop crop = PlaygroundRects::cropOf(QRectF(140, 0, 360, 360), preview, video);
  EXPECT_EQ(crop.size, QSizeF(1080, 1080));
  EXPECT_EQ(crop.offset, QPointF(420, 0));
  ClipModel clip = editor_test::clip(kWide, 0, 1000, video);
  clip.cropSize = crop.size;
  clip.cropOffset = crop.offset;
  expectRect(PlaygroundRects::getRects(clip, video, 1.0).crop, QRectF(140, 0, 360, 360));
}

TEST(PlaygroundRectsTest, PlayingFitsTheVideoInTheOutputFrame) {
  // A 16:9 video in a 9:16 playground: 202.5 wide, about 114 high, centred in 202.5 by 360.
  const QSizeF box = PlaygroundRects::outputBox(9.0 / 16);
  const QRectF shown = PlaygroundRects::fitCentred(QSizeF(640, 360), QRectF(QPointF(0, 0), box));
  // The smaller scale wins: 202.5 / 640 is about 0.316 against 360 / 360 = 1, so the width is
  // filled and the free height is split evenly above and below.
  expectRect(shown, QRectF(0, (360 - 113.90625) / 2, 202.5, 113.90625));
}

TEST(PlaygroundRectsTest, CroppedPlaybackShowsOnlyTheCropScaledToFit) {
  PlaygroundRects::Rects rects{QRectF(0, 0, 640, 360), QRectF(100, 50, 320, 180)};
  const PlaygroundRects::CroppedLayout layout = PlaygroundRects::croppedLayout(rects, QSizeF(360, 360));
  // Scale 360 / 320 = 1.125: the window 360 by 202.5, centred; the video moved by R's corner.
  expectRect(layout.window, QRectF(0, 78.75, 360, 202.5));
  // The video's position is relative to the window, not to the output frame, so the window's own
  // 78.75 isn't in it: -100 x 1.125 = -112.5 and -50 x 1.125 = -56.25, with 640 by 360 grown to
  // 720 by 405.
  expectRect(layout.video, QRectF(-112.5, -56.25, 720, 405));
  // A crop of the output's own ratio fills the frame.
  rects.crop = QRectF(140, 0, 360, 360);
  expectRect(PlaygroundRects::croppedLayout(rects, QSizeF(360, 360)).window, QRectF(0, 0, 360, 360));
}

// ---- Preview forms ----

TEST_F(PreviewTest, TheCropSwitchedOnForAWideVideoInASquarePlayground) {
  auto editor = editorWith({kWide});
  // The preview follows the editor it is given, so it is declared after it; locals are destroyed
  // in reverse order and the preview goes first.
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  EXPECT_EQ(preview.form(), Form::paused);
  ASSERT_NE(preview.currentView(), nullptr);
  // 360 x 1080 / 1920 = 202.5, which becomes 203 in whole pixels.
  EXPECT_EQ(preview.currentView()->size(), QSize(360, 203));  // fitted in the square output frame

  editor->addCropToAsset();
  const ClipModel& clip = editor->clipsManager.at(0);
  // The new crop is the largest box of the playground's ratio, centred and stored in video pixels:
  // 1080 square, with (1920 - 1080) / 2 = 420 on the left.
  EXPECT_EQ(clip.cropSize, QSizeF(1080, 1080));
  EXPECT_EQ(clip.cropOffset, QPointF(420, 0));
  EXPECT_EQ(preview.form(), Form::pausedCropped);
  EXPECT_EQ(preview.frame()->geometry(), QRect(30, 20, 640, 360));  // centred within the margins
  ASSERT_TRUE(preview.cropArea()->showsBox());
  EXPECT_EQ(preview.cropArea()->size(), QSize(640, 360));
  expectRect(preview.cropArea()->box(), QRectF(140, 0, 360, 360));
}

TEST_F(PreviewTest, FormsFollowClipsCropAndPlayback) {
  auto editor = makeEditor();
  editor->aspectRatio = 9.0 / 16;
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  EXPECT_EQ(preview.form(), Form::importCard);
  // The preview isn't shown in this test, so isVisible would be false for its children whatever
  // the form. isHidden reads the child's own hidden state and works without a window.
  EXPECT_FALSE(preview.importCard()->isHidden());

  awaitTask(editor->addFile(kWide));
  EXPECT_EQ(preview.form(), Form::paused);
  EXPECT_TRUE(preview.importCard()->isHidden());
  // Paused as playing: the output frame.
  EXPECT_EQ(preview.frame()->size(), QSize(203, 360));
  EXPECT_TRUE(preview.frame()->autoFillBackground());
  // The picture is about 202.5 by 113.9 with (360 - 113.9) / 2, about 123.05, above it; rounding
  // gives these numbers.
  EXPECT_EQ(preview.pictureWindow()->geometry(), QRect(0, 123, 203, 114));

  editor->play();
  EXPECT_EQ(preview.form(), Form::playing);
  EXPECT_EQ(preview.frame()->size(), QSize(203, 360));  // 202.5 by 360, the output frame
  EXPECT_TRUE(preview.frame()->autoFillBackground());
  EXPECT_EQ(preview.pictureWindow()->geometry(), QRect(0, 123, 203, 114));  // 202.5 by ~114, centred
  editor->stop();

  editor->addCropToAsset();
  EXPECT_EQ(preview.form(), Form::pausedCropped);
  editor->play();
  EXPECT_EQ(preview.form(), Form::playingCropped);
  // isVisibleTo asks whether the area would appear if the preview were shown, which gives a useful
  // answer although it isn't.
  EXPECT_FALSE(preview.cropArea()->isVisibleTo(&preview));
  // The 9:16 crop fills the 9:16 frame; the video behind it is 640 by 360, moved by the crop.
  EXPECT_EQ(preview.pictureWindow()->geometry(), QRect(0, 0, 203, 360));
  // The crop starts at (640 - 202.5) / 2 = 218.75 and its scale is 202.5 / 202.5 = 1, so the video
  // keeps its size and shifts left by 219 after rounding.
  EXPECT_EQ(preview.currentView()->geometry(), QRect(-219, 0, 640, 360));
  editor->stop();

  // Removing the only clip must bring the card back and also let go of the view that belonged to
  // its player.
  awaitTask(editor->deleteClip());
  EXPECT_EQ(preview.form(), Form::importCard);
  EXPECT_FALSE(preview.importCard()->isHidden());
  EXPECT_EQ(preview.currentView(), nullptr);
}

TEST_F(PreviewTest, EachFileKeepsOneViewAndADeletedFilesViewGoes) {
  auto editor = editorWith({kWide, kTall});
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  // Kept as a pointer to compare identity: coming back to a clip must show this same widget, not a
  // new one of equal size.
  QWidget* first = preview.currentView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), QSize(360, 203));
  awaitTask(editor->toNextClip());
  QWidget* second = preview.currentView();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->size(), QSize(203, 360));  // the tall video, 360 high
  EXPECT_TRUE(first->isHidden());
  awaitTask(editor->toPrevClip());
  EXPECT_EQ(preview.currentView(), first);  // made once, shown again
  awaitTask(editor->toNextClip());
  EXPECT_EQ(preview.currentView(), second);
  awaitTask(editor->deleteClip());
  EXPECT_EQ(preview.currentView(), first);
  // findChildren searches the whole subtree, so a count of one shows that the deleted file's view
  // is really gone and not merely hidden.
  EXPECT_EQ(preview.pictureWindow()->findChildren<QWidget*>().size(), 1);
}

TEST_F(PreviewTest, AShownPreviewMakesTheViewBeforeThePlayerOpens) {
  auto editor = makeEditor();
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  preview.show();
  // Starts at -1 so that a signal that didn't fire can be told from one that fired before any view
  // existed.
  int viewsAtCreation = -1;
  // Qt runs slots in the order they were connected. This one is connected after the preview was
  // built and shown, so it sees what the preview has already done on the same signal.
  QObject::connect(editor.get(), &VideoEditorProvider::playerCreated, &preview, [&] {
    viewsAtCreation = static_cast<int>(preview.pictureWindow()->findChildren<QWidget*>().size());
  });
  awaitTask(editor->addFile(kWide));
  EXPECT_EQ(viewsAtCreation, 1);  // made on the signal, before the file opened
  const auto views = preview.pictureWindow()->findChildren<QWidget*>();
  ASSERT_EQ(views.size(), 1);  // and no second one once the clip is shown
  EXPECT_EQ(preview.currentView(), views.first());
  EXPECT_EQ(views.first()->size(), QSize(360, 203));

  failNextOpen = true;
  awaitTask(editor->addFile(kTall));  // the player fails: its view goes with it
  // Objects released with deleteLater stay alive until their delete event is handled. Sending
  // those events now keeps a dying view out of the count below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  preview.refresh();
  EXPECT_EQ(preview.pictureWindow()->findChildren<QWidget*>().size(), 1);
  // The failed add must leave no clip behind, only the one added before it.
  EXPECT_EQ(editor->clipsManager.size(), 1);
}

// The preview shows the frame the export makes of an uncropped clip, paused or playing: the
// output frame of the ratio (the default 1:1 included), the picture fitted and centred in it, the
// rest in the padding colour or a blurred copy of the picture.
TEST_F(PreviewTest, ThePreviewShowsTheFrameTheExportMakes) {
  const QColor viewColour(0x30, 0x60, 0x90);  // what a fake player's view shows
  const struct {
    const char* ratioName;
    double ratio;
  } ratios[] = {{"1:1", 1.0}, {"16:9", 16.0 / 9}, {"9:16", 9.0 / 16}, {"4:5", 0.8}, {"2:1", 2.0}};
  // `picture` is the video's size at 360 high; for the 640 by 480 file that is 640 x 360 / 480 =
  // 480 wide.
  const struct {
    const char* name;
    QString path;
    QSizeF picture;  // P
  } clips[] = {{"16:9", kWide, QSizeF(640, 360)}, {"9:16", kTall, QSizeF(202.5, 360)}, {"4:3", kFourThree, QSizeF(480, 360)}};
  // The blur case expects the view's own colour, because blurring a picture of one even colour
  // gives that colour again.
  const struct {
    const char* name;
    QString padding;
    QColor fill;
  } fills[] = {{"colour", "#FF8800", QColor(0xFF, 0x88, 0x00)}, {"blur", "blur", viewColour}};
  // Three clips, two fills, five ratios and two playback states make 60 combinations. The editor
  // and preview are shared within a clip, so each round has to leave them stopped for the next.
  for (const auto& clip : clips) {
    auto editor = editorWith({clip.path});
    EditorVideoPlayer preview(*editor);
    // Wider than the 700 used elsewhere because the 2:1 output frame is 720 wide and wouldn't fit
    // at full size.
    preview.resize(900, 400);
    for (const auto& fill : fills) {
      editor->paddingColor = fill.padding;
      for (const auto& ratio : ratios) {
        editor->chooseRatio(ratio.ratioName, ratio.ratio);
        // Puts the clip in the uncropped state whatever came before, as the forms checked below
        // are the ones without a crop.
        editor->removeCropToAsset();
        for (const bool playing : {false, true}) {
          SCOPED_TRACE(testing::Message() << clip.name << " clip, " << ratio.ratioName << ", " << fill.name
                                          << (playing ? ", playing" : ", paused"));
          if (playing) editor->play();
          EXPECT_EQ(preview.form(), playing ? Form::playing : Form::paused);
          const QSizeF box = PlaygroundRects::outputBox(ratio.ratio);
          const QRectF shown = PlaygroundRects::fitCentred(clip.picture, QRectF(QPointF(0, 0), box));
          // The expected sizes are fractions such as 202.5 while widgets have whole pixels, so one
          // pixel of difference is allowed here and for the window.
          EXPECT_NEAR(preview.frame()->width(), box.width(), 1);
          EXPECT_NEAR(preview.frame()->height(), box.height(), 1);
          const QRect window = preview.pictureWindow()->geometry();
          EXPECT_NEAR(window.x(), shown.x(), 1);
          EXPECT_NEAR(window.y(), shown.y(), 1);
          EXPECT_NEAR(window.width(), shown.width(), 1);
          EXPECT_NEAR(window.height(), shown.height(), 1);
          // The blurred copy isn't there at once. Without the wait the grab could catch the frame
          // before its sides are filled.
          if (fill.padding == "blur") {
            ASSERT_TRUE(waitUntil([&] { return preview.backdrop()->hasPicture(); }));
          }
          // What is drawn: the picture in the middle, the fill on a free side of the frame.
          const QImage shot = preview.grab().toImage();
          // The window's geometry is relative to the frame, but the grabbed image starts at the
          // preview's corner, so the frame's position is added to each sample point.
          const QPoint origin = preview.frame()->geometry().topLeft();
          EXPECT_EQ(QColor(shot.pixel(origin + window.center())), viewColour);
          // A fitted picture leaves room above and below or at the sides, not both. A tall clip in
          // a 1:1 frame has 78.75 free on the left, so the point at x = 1 is sampled. With less
          // than 3 pixels free, as for 16:9 in 16:9, nothing is sampled, since rounding could put
          // the point on the picture.
          std::optional<QPoint> free;
          if (window.top() >= 3) free = QPoint(window.center().x(), 1);
          if (window.left() >= 3) free = QPoint(1, window.center().y());
          if (free) {
            const QColor at(shot.pixel(origin + *free));
            EXPECT_NEAR(at.red(), fill.fill.red(), 2);
            EXPECT_NEAR(at.green(), fill.fill.green(), 2);
            EXPECT_NEAR(at.blue(), fill.fill.blue(), 2);
          }
          if (playing) editor->stop();
        }
      }
    }
  }
}

TEST_F(PreviewTest, AfterTheBoxMovedPlayShowsOnlyTheCroppedArea) {
  auto editor = editorWith({kWide});
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  editor->addCropToAsset();
  CropArea* area = preview.cropArea();
  // Move the box 100 to the left.
  drag(area, QPointF(320, 180), QPointF(220, 180));
  expectRect(area->box(), QRectF(40, 0, 360, 360));
  // 100 units in the preview are 300 video pixels, so the offset falls from 420 to 120.
  EXPECT_EQ(editor->clipsManager.at(0).cropOffset, QPointF(120, 0));
  editor->play();
  EXPECT_EQ(preview.form(), Form::playingCropped);
  EXPECT_EQ(preview.pictureWindow()->geometry(), QRect(0, 0, 360, 360));
  // The 360 wide crop fills the 360 wide frame at scale 1, so the video moves left by just the
  // box's new left edge, 40.
  EXPECT_EQ(preview.currentView()->geometry(), QRect(-40, 0, 640, 360));
}

// ---- Crop box ----

TEST_F(PreviewTest, TheBoxStaysInsideThePreviewAndAbove15By15) {
  auto editor = editorWith({kWide});
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  editor->addCropToAsset();
  CropArea* area = preview.cropArea();

  drag(area, QPointF(320, 180), QPointF(-400, 500));  // far past the bottom-left
  // The box is as high as the preview, so it can't move down, and its left edge stops at 0. The
  // next drag therefore starts at (180, 180), the new middle of the box.
  expectRect(area->box(), QRectF(0, 0, 360, 360));
  drag(area, QPointF(180, 180), QPointF(2000, -300));  // far past the top-right
  // The left edge can go no further than 640 - 360 = 280, which is 840 in video pixels.
  expectRect(area->box(), QRectF(280, 0, 360, 360));
  EXPECT_EQ(editor->clipsManager.at(0).cropOffset, QPointF(840, 0));

  // The bottom-right corner dragged across the opposite corner: 15 by 15, not turned over.
  drag(area, QPointF(640, 360), QPointF(0, 0));
  // The top-left corner stays fixed while the box shrinks. The bottom-right corner ends at (295,
  // 15), which is where the next drag takes hold.
  expectRect(area->box(), QRectF(280, 0, 15, 15));
  const ClipModel& clip = editor->clipsManager.at(0);
  EXPECT_EQ(clip.cropSize, QSizeF(45, 45));  // 15 points in video pixels
  EXPECT_EQ(clip.cropOffset, QPointF(840, 0));

  // Grown past the preview's edge from the bottom-right corner: stops at the edge.
  drag(area, QPointF(295, 15), QPointF(900, 900));
  EXPECT_NEAR(area->box().right(), 640, 0.01);
  EXPECT_NEAR(area->box().bottom(), 360, 0.01);
}

TEST_F(PreviewTest, TheLockKeepsTheBoxsProportions) {
  auto editor = editorWith({kWide});
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  editor->addCropToAsset();
  CropArea* area = preview.cropArea();
  drag(area, QPointF(500, 360), QPointF(450, 300));  // free: bottom-right in by 50 and 60
  expectRect(area->box(), QRectF(140, 0, 310, 300));

  editor->toggleLockAspectRatio();
  // Taken from the box as it is now, 310 / 300 or about 1.03, so the test shows that the lock
  // keeps the current shape and not the playground's 1:1.
  const double ratio = area->box().width() / area->box().height();
  // Pulls the corner in by 100 across but only 10 up, which a locked box can't follow on both
  // axes. The checks ask for the kept ratio and a smaller width, and leave open which axis leads.
  drag(area, QPointF(450, 300), QPointF(350, 290));
  EXPECT_NEAR(area->box().width() / area->box().height(), ratio, 0.01);
  EXPECT_LT(area->box().width(), 310);
  const ClipModel& clip = editor->clipsManager.at(0);
  EXPECT_NEAR(clip.cropSize->width() / clip.cropSize->height(), ratio, 0.01);
}

TEST_F(PreviewTest, NoBoxWithoutACropSize) {
  auto editor = editorWith({kWide});
  // Built without a preview around it, so the changes below show that the area itself reads the
  // crop from the editor.
  CropArea area(*editor);
  area.resize(640, 360);
  EXPECT_FALSE(area.showsBox());
  editor->addCropToAsset();
  EXPECT_TRUE(area.showsBox());
  editor->removeCropToAsset();
  EXPECT_FALSE(area.showsBox());
}

// ---- Import card ----

TEST_F(PreviewTest, ImportingShowsItsStateUntilTheFirstClipThenAddsTheRestInTurn) {
  auto editor = makeEditor();
  // Holds the probes open, so the importing text and the ignored second press can be checked
  // before the first clip arrives.
  probeDelay = 150ms;
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  ImportCard* card = preview.importCard();
  EXPECT_EQ(card->text(), "Import videos to start editing");
  int picks = 0;
  setFilePickerForTesting([&](const QStringList& extensions) -> std::optional<QStringList> {
    ++picks;
    EXPECT_TRUE(extensions.contains("mp4"));
    return QStringList{kWide, kTracks, kTall};
  });
  click(card);
  EXPECT_TRUE(card->isImporting());
  EXPECT_EQ(card->text(), "Importing media...");
  click(card);  // pressing while importing does nothing
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(preview.form(), Form::importCard);

  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.size() >= 1; }));
  EXPECT_EQ(preview.form(), Form::paused);
  // The next file's probe takes another 150 ms, so right after the wait there is still one clip,
  // and the preview has already left the card.
  EXPECT_EQ(editor->clipsManager.size(), 1);  // the others follow one by one
  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.size() == 3; }));
  QStringList order;
  for (const ClipModel& clip : editor->clipsManager.clips()) order << clip.videoFilePath;
  EXPECT_EQ(order, QStringList({kWide, kTracks, kTall}));
}

TEST_F(PreviewTest, ImportingOnlyUnreadableFilesReturnsToTheIdleCard) {
  auto editor = makeEditor();
  EditorVideoPlayer preview(*editor);
  preview.resize(700, 400);
  // Neither path is in the fixture's table, so both probes come back empty and no clip is made.
  setFilePickerForTesting([](const QStringList&) { return std::optional<QStringList>({"/media/x.txt", "/media/y"}); });
  click(preview.importCard());
  ASSERT_TRUE(waitUntil([&] { return !preview.importCard()->isImporting(); }));
  EXPECT_EQ(preview.importCard()->text(), "Import videos to start editing");
  EXPECT_EQ(preview.form(), Form::importCard);

  setFilePickerForTesting([](const QStringList&) { return std::nullopt; });  // cancelled
  click(preview.importCard());
  // Checked without waiting: a cancelled pick has nothing to import, so the card must be idle as
  // soon as the press returns.
  EXPECT_FALSE(preview.importCard()->isImporting());
}

// ---- Tool bar ----

TEST_F(PreviewTest, SpeedLabelGoesRoundTheEightSpeeds) {
  auto editor = editorWith({kWide});
  ButtonsBar bar(*editor);
  bar.resize(1000, 40);
  bar.show();
  EXPECT_EQ(bar.speedText(), "1.0x");
  // Starting at 1.0x, the fourth press reaches 2.0x and the fifth wraps to 0.25x. The eighth is
  // back at the start.
  const QStringList expected = {"1.25x", "1.5x", "1.75x", "2.0x", "0.25x", "0.5x", "0.75x", "1.0x"};
  QStringList seen;
  for (int i = 0; i < 8; ++i) {
    click(bar.speedButton());
    seen << bar.speedText();
  }
  EXPECT_EQ(seen, expected);
  // Labels keep the decimals a speed needs, but a whole number still gets one, so 2 reads 2.0x.
  EXPECT_EQ(ButtonsBarState::speedLabel(0.25), "0.25x");
  EXPECT_EQ(ButtonsBarState::speedLabel(2), "2.0x");
}

TEST_F(PreviewTest, SpeedChangesWithoutAClipToo) {
  auto editor = makeEditor();
  ButtonsBar bar(*editor);
  bar.resize(1000, 40);
  bar.show();
  click(bar.speedButton());
  EXPECT_EQ(bar.speedText(), "1.25x");
}

TEST_F(PreviewTest, AudioTrackMenuOnlyForTwoOrMoreStreams) {
  auto editor = editorWith({kWide, kTracks, kTall});
  ButtonsBar bar(*editor);
  EXPECT_EQ(bar.audioTrackButton(), nullptr);  // kWide: one stream
  awaitTask(editor->toNextClip());
  // The button is fetched again after each change of clip, since it exists only while the current
  // clip has a choice of streams. A pointer kept from before could be stale.
  ASSERT_NE(bar.audioTrackButton(), nullptr);  // kTracks: two
  EXPECT_EQ(bar.audioTrackEntries(), QStringList({"ENG", "UND"}));
  EXPECT_EQ(bar.audioTrackButton()->toolTip(), "Audio Track");
  awaitTask(editor->toNextClip());  // kTall: no audio
  EXPECT_EQ(bar.audioTrackButton(), nullptr);

  MediaInformation info = fakeInfo(kTracks, QSize(640, 360), 3, "1.0");
  info.audioStreams[1].tags = Json::object({{"language", "deu"}, {"title", "Kommentar"}});
  info.audioStreams[2].tags = Json::object({{"language", ""}});
  // Language codes are put in capitals and the title isn't used. A stream with no language and one
  // with an empty language both read UND.
  EXPECT_EQ(ButtonsBarState::audioTrackLabels(info), QStringList({"UND", "DEU", "UND"}));
}

TEST_F(PreviewTest, ChoosingAnAudioTrackSwitchesTheClipAndItsPlayer) {
  auto editor = editorWith({kTracks});
  auto* bar = new ButtonsBar(*editor);
  ThemeProvider host(Fh::darkSet(), bar);
  host.resize(1000, 300);
  host.show();
  ASSERT_NE(bar->audioTrackButton(), nullptr);
  bar->audioTrackButton()->showButtonMenu();
  MyPopupMenuItem* second = nullptr;
  // The entries are looked up from the top window and may appear only after the event loop has
  // run. An entry's value is the index of its stream, so 1 is the second track.
  ASSERT_TRUE(waitUntil([&] {
    for (MyPopupMenuItem* item : host.window()->findChildren<MyPopupMenuItem*>()) {
      if (item->value() == QVariant(1)) second = item;
    }
    return second != nullptr;
  }));
  EXPECT_FALSE(second->isHighlighted());  // no entry is marked
  second->handleTap();
  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.at(0).audioTrackIndex == 1; }));
}

TEST_F(PreviewTest, TheCropToggleAndTheDimmedIconsWhilePlaying) {
  auto editor = editorWith({kWide});
  auto* bar = new ButtonsBar(*editor);
  ThemeProvider host(Fh::darkSet(), bar);
  host.resize(1000, 40);
  host.show();
  const Fh& set = Fh::darkSet();
  HoverIconButton* crop = bar->button("Enable/Disable Crop");
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->currentIconColor(), set.text);
  click(crop);
  EXPECT_TRUE(editor->clipsManager.at(0).cropSize.has_value());
  EXPECT_EQ(crop->currentIconColor(), QColor::fromRgba(kAccentColor));

  editor->play();
  EXPECT_FALSE(crop->isEnabled());
  // While playing, the dimmed colour takes precedence over the accent colour, although the crop is
  // still on.
  EXPECT_EQ(crop->currentIconColor(), set.secondaryText);
  for (const char* name : {"Cut (Ctrl + B)", "Delete", "Add Marker (M)", "Previous frame", "Next frame"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(bar->button(name), nullptr);
    EXPECT_EQ(bar->button(name)->currentIconColor(), set.secondaryText);
    EXPECT_TRUE(bar->button(name)->isEnabled());  // still pressable; the state ignores them
  }
  for (const char* name : {"Add Clip", "Previous clip", "Play/pause", "Next clip"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(bar->button(name), nullptr);
    EXPECT_EQ(bar->button(name)->currentIconColor(), set.text);
  }
  // Qt doesn't pass mouse presses to a disabled widget, so the crop set before playback has to
  // survive this click.
  click(crop);  // disabled: nothing happens
  EXPECT_TRUE(editor->clipsManager.at(0).cropSize.has_value());

  click(bar->button("Play/pause"));
  EXPECT_FALSE(editor->isPlaying);
  EXPECT_TRUE(crop->isEnabled());
  // Stopping restores the normal icon colour without the bar being rebuilt or the clip changing.
  EXPECT_EQ(bar->button("Cut (Ctrl + B)")->currentIconColor(), set.text);
  click(crop);
  EXPECT_FALSE(editor->clipsManager.at(0).cropSize.has_value());
  // Switching the crop off clears the offset along with the size; an offset left alone would still
  // move the box, as the geometry cases show.
  EXPECT_FALSE(editor->clipsManager.at(0).cropOffset.has_value());
  EXPECT_EQ(crop->currentIconColor(), set.text);
}

TEST_F(PreviewTest, CropToggleWithoutAClipDoesNothing) {
  auto editor = makeEditor();
  ButtonsBar bar(*editor);
  bar.resize(1000, 40);
  bar.show();
  click(bar.button("Enable/Disable Crop"));
  EXPECT_TRUE(editor->clipsManager.isEmpty());
  // With no clips both the playhead and the total read zero.
  EXPECT_EQ(bar.timeText(), "00:00 / 00:00");
}

TEST_F(PreviewTest, AddClipAddsOnlyTheFirstPickedFile) {
  auto editor = makeEditor();
  ButtonsBar bar(*editor);
  bar.resize(1000, 40);
  bar.show();
  setFilePickerForTesting([](const QStringList&) { return std::optional<QStringList>({kWide, kTracks}); });
  click(bar.button("Add Clip"));
  // Each add starts with its probe, within the press.
  EXPECT_EQ(probed, QStringList({kWide}));
  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.size() == 1; }));
  // The count is already one when the first add ends, so that alone wouldn't reveal a second add.
  // Letting the event loop settle gives it time to show up before the checks are repeated.
  test_support::settle();
  EXPECT_EQ(probed, QStringList({kWide}));
  EXPECT_EQ(editor->clipsManager.size(), 1);
  EXPECT_EQ(editor->clipsManager.at(0).videoFilePath, kWide);
  EXPECT_EQ(bar.timeText(), "00:00 / 00:10");
}

TEST_F(PreviewTest, ToolBarButtonsRunTheirSteps) {
  auto editor = editorWith({kWide, kTall});
  ButtonsBar bar(*editor);
  bar.resize(1000, 40);
  bar.show();
  click(bar.button("Next clip"));
  // Changing clip finishes later than the click, so the next press has to wait for the index;
  // otherwise it would act on the old clip.
  ASSERT_TRUE(waitUntil([&] { return editor->currentIndex == 1; }));
  click(bar.button("Previous clip"));
  ASSERT_TRUE(waitUntil([&] { return editor->currentIndex == 0; }));
  awaitTask(editor->seek(3s));
  click(bar.button("Add Marker (M)"));
  EXPECT_EQ(editor->markers.count(3s), 1u);
  // The playhead is at 3 s in a 10 s clip, so the cut makes parts of 3 s and 7 s, and with the
  // tall clip there are three.
  click(bar.button("Cut (Ctrl + B)"));
  EXPECT_EQ(editor->clipsManager.size(), 3);
  click(bar.button("Next clip"));
  // One press leads to index 2, so the cut must have left the second part current. The delete that
  // follows then removes the tall clip.
  ASSERT_TRUE(waitUntil([&] { return editor->currentIndex == 2; }));
  click(bar.button("Delete"));
  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.size() == 2; }));
  click(bar.button("Play/pause"));
  EXPECT_TRUE(editor->isPlaying);
  EXPECT_EQ(bar.button("Play/pause")->toolTip(), "Play/pause");

  // The zoom slider sets the zoom as it is.
  ThinSlider* zoom = bar.zoomSlider();
  EXPECT_DOUBLE_EQ(zoom->minimum(), 0.15);
  EXPECT_DOUBLE_EQ(zoom->maximum(), 100);
  EXPECT_EQ(zoom->divisions(), 0);
  EXPECT_EQ(zoom->width(), 100);
  EXPECT_DOUBLE_EQ(zoom->value(), 20);
  // Presses two points short of the right end of a 100 wide slider. On an even scale from 0.15 to
  // 100 that is about 98, and the limit of 90 leaves room for the slider's own margins.
  QTest::mouseClick(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(zoom->width() - 2, zoom->height() / 2));
  EXPECT_GT(editor->pixelsPerSecond, 90);
  EXPECT_DOUBLE_EQ(zoom->value(), editor->pixelsPerSecond);
}

TEST_F(PreviewTest, TimeShowsThePlayheadAndTheTotal) {
  auto editor = editorWith({kWide, kTracks});
  ButtonsBar bar(*editor);
  awaitTask(editor->seek(12s));
  // 12 s lies 2 s into the second clip, so the time counts along the whole timeline. The total is
  // 10 + 6 = 16 s.
  EXPECT_EQ(bar.timeText(), "00:12 / 00:16");
}

}  // namespace
