/*
 * Shows the viewers in a themed host window and checks them by clicks, keys and the geometry they
 * report. The video and audio screens run on fake players, while the image tests load real files,
 * some of them made and converted by ImageMagick. Fades, loading and removal finish later through
 * the event loop, so such states are waited for, not read at once. The EditorRegistry and the
 * PlayerFactory are shared by the whole process: tests that open viewers through them set a maker
 * first and empty it afterwards.
 */
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "player/player_test_support.h"
#include "providers/theme_provider.h"
#include "screens/viewers/audio_player_controller.h"
#include "screens/viewers/audio_player_screen.h"
#include "screens/viewers/image_loader.h"
#include "screens/viewers/image_view_screen.h"
#include "screens/viewers/image_view_transform.h"
#include "screens/viewers/register_viewers.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_player_screen.h"
#include "screens/viewers/zoomable_image_view.h"
#include "support/await_task.h"
#include "support/fake_players.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/editor_registry.h"
#include "widgets/hover_icon_button.h"
#include "widgets/timeline/thin_slider.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/overlay_layer.h"
#include "widgets/player/player_factory.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"
#include "widgets/thumbnail_view.h"

namespace {

using namespace std::chrono_literals;
using player_test::FakeClock;
using player_test::FakeTimer;
using player_test::FakeWindow;
using test_support::FakeAudioPlayer;
using test_support::FakeVideoPlayer;
using test_support::waitUntil;

PlayerStream streamOf(int index, const QString& language) {
  PlayerStream s;
  s.index = index;
  s.metadata.insert("language", language);
  return s;
}

// A shown window of the viewers' size in one colour set.
struct Window {
  explicit Window(QWidget* content, const Fh& set = Fh::darkSet(), QSize size = QSize(900, 680))
      : theme(std::make_unique<ThemeProvider>(set, content)) {
    theme->resize(size);
    theme->show();
    // Lets the event loop handle the show and the layout, so that geometry read right after the
    // constructor is the final one.
    QTest::qWait(10);
  }
  std::unique_ptr<ThemeProvider> theme;
};

// The host is declared last and so destroyed first, while the clock, the window and the flag that
// the screen's parts refer to still exist.
struct VideoScreen {
  FakeClock clock;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  // Owned by the screen's side once handed over; after a close only `destroyed` may be read.
  FakeVideoPlayer* player = nullptr;
  bool destroyed = false;
  VideoPlayerScreen* screen = nullptr;
  std::unique_ptr<Window> host;

  explicit VideoScreen(std::function<void(FakeVideoPlayer&)> setUp = {}) {
    auto fake = std::make_unique<FakeVideoPlayer>();
    player = fake.get();
    player->destroyedFlag = &destroyed;
    // Must run before the screen is built, since the screen starts to open the player by itself,
    // without a call from the test.
    if (setUp) setUp(*player);
    screen = new VideoPlayerScreen("/m/holiday clip.mp4", std::move(fake), std::make_unique<FakeTimer>(clock), window);
    host = std::make_unique<Window>(screen);
    // A player that cannot open is never initialised: its failure ends the wait instead.
    waitUntil([&] { return player->isInitialized() || screen->controller()->failure().has_value(); });
  }
};

TEST(VideoPlayerScreen, ShowsAnAudioPickerOfTheStreamsAndNoSubtitlePicker) {
  VideoScreen v([](FakeVideoPlayer& p) { p.openInfo.audioStreams = {streamOf(0, "eng"), streamOf(1, "fra")}; });
  // The picker exists only after the file has been opened and its streams are known, so it is
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return v.screen->audioPicker() != nullptr; }));
  EXPECT_EQ(v.screen->subtitlePicker(), nullptr);
  EXPECT_EQ(v.screen->audioPicker()->faceText(), "ENG");
  QStringList rows;
  // buildEntries() hands its entries to the caller, who deletes them. Each must be a plain item,
  // and its value is the position in the track list: 0 and 1 for the streams, 2 for "NONE".
  for (MyPopupMenuEntry* entry : v.screen->audioPicker()->buildEntries()) {
    auto* item = dynamic_cast<MyPopupMenuItem*>(entry);
    ASSERT_NE(item, nullptr);
    rows << QString::number(item->value().toInt());
    delete entry;
  }
  EXPECT_EQ(rows, (QStringList{"0", "1", "2"}));
  // Choosing "NONE" through the picker sets track 2 and the face follows.
  v.screen->audioPicker()->select(2);
  EXPECT_EQ(v.player->activeAudioTracks, (QList<int>{2}));
  // The picker is asked for anew on each turn and checked for null, so the wait holds even if the
  // screen replaces it after the choice.
  ASSERT_TRUE(waitUntil([&] { return v.screen->audioPicker() && v.screen->audioPicker()->faceText() == "NONE"; }));
}

TEST(VideoPlayerScreen, ReadoutAndVolumeButtonFollowThePlayer) {
  VideoScreen v([](FakeVideoPlayer& p) { p.openDuration = 3725s; });
  v.player->setPosition(65s);
  // Position and duration are written each on its own: 65 s stays 01:05 although the total of 3725
  // s needs hours.
  EXPECT_EQ(v.screen->timeText(), "01:05 / 01:02:05");
  v.screen->volumeButton()->setFocus();
  QTest::mouseClick(v.screen->volumeButton(), Qt::LeftButton);
  // One press from the full volume is the first step of the cycle, 1 to 0.5, and it must have
  // reached the player when the click returns.
  EXPECT_DOUBLE_EQ(v.player->volume(), 0.5);
}

TEST(VideoPlayerScreen, BarsFadeOutWhilePlayingAndStayWhilePaused) {
  VideoScreen v;
  ASSERT_TRUE(v.player->isPlaying());
  QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), v.screen->mapToGlobal(QPointF(400, 300)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(v.screen, &move);
  // The flag comes first and the fade follows in real time, so the opacity is waited for
  // separately.
  ASSERT_TRUE(waitUntil([&] { return v.screen->controller()->hoverFlag(); }));
  ASSERT_TRUE(waitUntil([&] { return v.screen->barsOpacity() == 1.0; }));
  EXPECT_EQ(v.screen->cursor().shape(), Qt::ArrowCursor);
  v.clock.advance(1500ms);
  ASSERT_TRUE(waitUntil([&] { return v.screen->barsOpacity() == 0.0; }));
  EXPECT_EQ(v.screen->cursor().shape(), Qt::BlankCursor);
  // Paused on the player itself, not through the controller, so the screen has to notice the
  // player's own change of state. The pointer has not moved again: the bars return because of the
  // pause alone.
  v.player->pause();
  ASSERT_TRUE(waitUntil([&] { return v.screen->barsOpacity() == 1.0; }));
}

TEST(VideoPlayerScreen, KeysReachTheControllerAndEscapeClosesTheSheet) {
  VideoScreen v;
  v.screen->setFocus();
  QTest::keyClick(v.screen, Qt::Key_Space);
  EXPECT_FALSE(v.player->isPlaying());
  QTest::keyClick(v.screen, Qt::Key_F);
  ASSERT_TRUE(waitUntil([&] { return v.window->fullScreen; }));
  QTest::keyClick(v.screen, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !v.window->fullScreen; }));
  // The first Escape is used up by leaving full screen; the player lives until the second one.
  EXPECT_FALSE(v.destroyed);
  QTest::keyClick(v.screen, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return v.destroyed; }));
  EXPECT_EQ(v.window->normalSizeCalls, 1);
}

TEST(VideoPlayerScreen, AFileThatCannotPlayShowsWhyAndStillCloses) {
  VideoScreen v([](FakeVideoPlayer& p) { p.openFailure = QString("This file cannot be played."); });
  ASSERT_TRUE(waitUntil([&] { return v.screen->controller()->failure().has_value(); }));
  EXPECT_EQ(v.screen->timeText(), "00:00 / 00:00");
  // A file that did not open has no track list, and without one no picker is made.
  EXPECT_EQ(v.screen->audioPicker(), nullptr);
  test_support::awaitTask(v.screen->controller()->close());
  EXPECT_TRUE(v.destroyed);
}

TEST(AudioTracksPopUp, ShowsNamesInCapitalsAndHandsBackTheTrack) {
  QVariantMap chosen;
  // The second track has no "index", like the "None" entry at the end of a real list, and the
  // picker must cope with that.
  const QList<QVariantMap> tracks{{{"name", "eng"}, {"index", 3}}, {{"name", "None"}}};
  AudioTracksPopUp picker(1, [&](const QVariantMap& track) { chosen = track; }, false, tracks, StockIcon::audioTrack);
  EXPECT_EQ(picker.faceText(), "NONE");
  // select() takes the position in the list, while the callback gets the whole track: position 0
  // hands back the map whose own index is 3.
  picker.select(0);
  EXPECT_EQ(chosen.value("index").toInt(), 3);
  EXPECT_EQ(AudioTracksPopUp::nameOf(tracks[0]), "ENG");
}

// Opens the card as a page would, through the registry, with a fake player slipped in through the
// factory. The card itself is made inside the registry's callback, which also stores the pointer
// to it.
struct AudioCard {
  FakeAudioPlayer* player = nullptr;
  bool destroyed = false;
  QWidget* page = new QWidget;
  std::unique_ptr<Window> host;
  AudioPlayerScreen* card = nullptr;

  explicit AudioCard(std::optional<QString> cover = std::nullopt) {
    host = std::make_unique<Window>(page, Fh::darkSet(), QSize(810, 620));
    auto fake = std::make_unique<FakeAudioPlayer>();
    player = fake.get();
    player->destroyedFlag = &destroyed;
    // Gives out the one fake and works only once, as a second call would return null. It refers to
    // a local of this constructor, so it is taken out again right after the card has opened.
    PlayerFactory::setAudioMaker([&fake]() -> std::unique_ptr<AudioPlayer> { return std::move(fake); });
    // The registry keeps this callback along with `this`, so the destructor has to remove it
    // before the object goes.
    EditorRegistry::instance().setAudioPlayer([this](const QString& path, const std::optional<QString>& c,
                                                     const QString& title) {
      card = new AudioPlayerScreen(path, c, title);
      return card;
    });
    EXPECT_TRUE(EditorRegistry::instance().openAudioPlayer(page, "/m/song.mp3", cover, "song.mp3"));
    PlayerFactory::setAudioMaker({});
    waitUntil([&] { return player->isPlaying(); });
  }
  ~AudioCard() { EditorRegistry::instance().setAudioPlayer({}); }
};

TEST(AudioPlayerScreen, CardSitsTopRightAndPlaysAtOnce) {
  AudioCard a;
  ASSERT_NE(a.card, nullptr);
  EXPECT_TRUE(a.player->isPlaying());
  // The card takes some time to reach its place. QRect's right edge is the last pixel inside: a
  // page of 810 less a margin of 20 less 1 gives 789, so with its width of 300 the card starts at
  // 490.
  ASSERT_TRUE(waitUntil([&] { return a.card->cardRect().right() == 810 - 20 - 1; }));
  EXPECT_EQ(a.card->cardRect().top(), 50);
  EXPECT_EQ(a.card->cardRect().width(), 300);
  EXPECT_EQ(a.card->timeText(), "00:00 / 03:20");
  EXPECT_FALSE(a.card->hasCover());
  // The slider stays hidden until the player has reported a position. Its range is in seconds:
  // 03:20 is 200.
  EXPECT_FALSE(a.card->slider()->isVisible());
  a.player->setPosition(5s);
  EXPECT_EQ(a.card->timeText(), "00:05 / 03:20");
  EXPECT_TRUE(a.card->slider()->isVisible());
  EXPECT_EQ(a.card->slider()->maximum(), 200);
}

TEST(AudioPlayerScreen, CoverClickPausesAndAClickOutsideStopsAndCloses) {
  AudioCard a;
  ASSERT_TRUE(waitUntil([&] { return a.card->cardRect().right() == 810 - 20 - 1; }));
  // The cover works as the play button, so two clicks pause and resume; the rest of the card takes
  // a click without doing either.
  QTest::mouseClick(a.card, Qt::LeftButton, {}, a.card->coverRect().center());
  EXPECT_FALSE(a.player->isPlaying());
  QTest::mouseClick(a.card, Qt::LeftButton, {}, a.card->coverRect().center());
  EXPECT_TRUE(a.player->isPlaying());
  QTest::mouseClick(a.card, Qt::LeftButton, {}, a.card->cardRect().center());  // inside: stays
  EXPECT_FALSE(a.destroyed);
  // Left of the card, which starts at 490, so this counts as outside.
  QTest::mouseClick(a.card, Qt::LeftButton, {}, QPoint(100, 400));
  // Read without a wait: the player must be gone when the click returns, while the layer around
  // the card may take longer to leave.
  EXPECT_TRUE(a.destroyed);  // the sound stops at once
  ASSERT_TRUE(waitUntil([&] { return OverlayLayer::layersOf(a.page->window()).isEmpty(); }));
}

// A press-and-drag by `by` from `at` of `widget`, as a user's reaches it (handed on to the parents
// while nobody takes it); whether anything in the window took the press. What nobody takes goes to
// the host window, which moves by a press in its drag strip.
bool viewerDragTaken(QWidget* widget, QPoint at, QPoint by = QPoint()) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Qt offers a mouse press to the parents in turn while nobody accepts it, so the event's flag
  // afterwards speaks for the whole chain up to the window.
  QApplication::sendEvent(widget, &press);
  const bool taken = press.isAccepted();
  // Without a distance no move is sent and the call is a plain click.
  if (!by.isNull()) {
    QMouseEvent move(QEvent::MouseMove, at + by, widget->mapToGlobal(at + by), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, at + by, widget->mapToGlobal(at + by), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // Sent even when the press has already closed something, so `widget` must outlive its own press.
  QApplication::sendEvent(widget, &release);
  return taken;
}

// The top strip of the host window moves it over the audio card too: a press there is left to
// the window and the card stays; a press outside the card below the strip still closes it.
TEST(AudioPlayerScreen, APressInTheWindowsDragStripLeavesTheCardOpen) {
  AudioCard a;
  // Set when the card is already open, so the height has to be looked up at the press. A height of
  // 28 covers the rows 0 to 27.
  a.host->theme->setProperty(OverlayLayer::windowDragStripProperty, 28);
  ASSERT_TRUE(waitUntil([&] { return a.card->cardRect().right() == 810 - 20 - 1; }));
  // The first row, one in the middle and the last row of the strip. The column 700 is within the
  // card's width but above its top at 50, so the strip counts there too.
  for (const QPoint at : {QPoint(100, 0), QPoint(400, 12), QPoint(700, 27)}) {
    EXPECT_FALSE(viewerDragTaken(a.card, at, QPoint(30, 20))) << at.x() << "," << at.y() << " is the window's";
    ASSERT_FALSE(a.destroyed) << "the sound goes on";
    EXPECT_TRUE(a.player->isPlaying());
  }
  EXPECT_FALSE(OverlayLayer::enclosing(a.card)->isClosed());
  // Row 28 is the first below the strip, and column 400 is left of the card: the same press now
  // closes it.
  EXPECT_TRUE(viewerDragTaken(a.card, QPoint(400, 28)));
  EXPECT_TRUE(a.destroyed);
  ASSERT_TRUE(waitUntil([&] { return OverlayLayer::layersOf(a.page->window()).isEmpty(); }));
}

// The ending of `name` decides the format. An empty result means the tool failed, for instance
// because it cannot write that format, and callers check for it before they go on.
QString magickPicture(const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  if (!fixtures::runTool("/usr/bin/convert", {"-size", "64x48", "gradient:red-blue", path})) return QString();
  return path;
}

// The helper is one object for the whole process, so it is set up once, by whichever test needs it
// first; this keeps each test able to run alone.
void initMagick() {
  static bool done = false;
  if (done) return;
  done = true;
  const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  test_support::awaitTask(TaskHelper::instance().initialize(support, "ffmpeg", "/usr/bin/convert", QDir::tempPath()));
}

TEST(ImageLoader, ReadsWhatQtReadsAndConvertsHeicAndWebpThroughImageMagick) {
  initMagick();
  QTemporaryDir dir;
  const QString png = magickPicture(dir.path(), "a.png");
  const QString webp = magickPicture(dir.path(), "a.webp");
  const QString heic = magickPicture(dir.path(), "a.heic");
  ASSERT_FALSE(png.isEmpty());
  ASSERT_FALSE(webp.isEmpty());
  ASSERT_FALSE(heic.isEmpty());
  EXPECT_TRUE(ImageLoader::readableByQt(png));
  // Nothing is claimed for WebP, since whether Qt reads it depends on the image plugins installed;
  // load() must give the picture either way.
  EXPECT_FALSE(ImageLoader::readableByQt(heic));
  for (const QString& path : {png, webp, heic}) {
    const QImage image = test_support::awaitTask(ImageLoader::load(path));
    EXPECT_EQ(image.size(), QSize(64, 48)) << path.toStdString();
    // A null image has no pixels to ask for, and the size check above has already reported it.
    if (!image.isNull()) {
      // Red at the top of the gradient, blue at the bottom.
      EXPECT_GT(QColor(image.pixel(32, 1)).red(), 200) << path.toStdString();
      // The picture has 48 rows, so 1 and 46 are one row in from either end. The limit of 200
      // rather than 255 leaves room for the gradient and for lossy formats.
      EXPECT_GT(QColor(image.pixel(32, 46)).blue(), 200) << path.toStdString();
    }
  }
  // No converted copy is left behind.
  const QString text = QDir(dir.path()).filePath("not-a-picture.heic");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("plain words");
  file.close();
  // The name promises HEIC but the content is text, so the conversion fails. A null image is how
  // load() reports that, and a missing file as well.
  EXPECT_TRUE(test_support::awaitTask(ImageLoader::load(text)).isNull());
  EXPECT_TRUE(test_support::awaitTask(ImageLoader::load(dir.filePath("missing.png"))).isNull());
}

TEST(ImageViewScreen, ShowsThePictureFittedAndCloseRestoresTheSize) {
  initMagick();
  QTemporaryDir dir;
  const QString heic = magickPicture(dir.path(), "b.heic");
  auto window = std::make_shared<FakeWindow>();
  auto* screen = new ImageViewScreen(heic, window);
  Window host(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->imageView()->state() == ZoomableImageView::State::shown; }));
  // The smaller ratio decides: 900 / 64 is 14.06 and 680 / 48 is 14.17, so the width fills the
  // window. A small picture is enlarged to fit.
  EXPECT_NEAR(screen->imageView()->transform().fitScale(), 900.0 / 64.0, 1e-9);
  EXPECT_EQ(screen->closePill()->pos(), QPoint(20, 40));
  screen->closeViewer();
  ASSERT_TRUE(waitUntil([&] { return window->normalSizeCalls == 1; }));
}

// The picture covers the whole window, the host window's top strip included: a press there is
// left to the window (which moves by it) and pans nothing; below the strip a drag pans.
TEST(ImageViewScreen, APressInTheWindowsDragStripIsTheWindowsAndPansNothing) {
  QTemporaryDir dir;
  // Fitted, it fills the window almost wholly: 900 / 1200 is 0.75, which makes it 900 x 675 in 900
  // x 680.
  QImage still(1200, 900, QImage::Format_RGB32);
  still.fill(Qt::red);
  const QString path = dir.filePath("strip.png");
  ASSERT_TRUE(still.save(path));
  auto* screen = new ImageViewScreen(path, std::make_shared<FakeWindow>());
  Window host(screen);
  host.theme->setProperty(OverlayLayer::windowDragStripProperty, 28);
  ZoomableImageView* view = screen->imageView();
  ASSERT_TRUE(waitUntil([&] { return view->state() == ZoomableImageView::State::shown; }));
  // A fitted picture has nothing to pan, so without this zoom the drags below would move nothing
  // even where they are taken.
  view->zoomAt(QPointF(450, 340), 4);
  struct Case {
    QPoint from;
    bool picture;  // the picture takes the press and pans
  };
  // The rows 27 and 28 are the two sides of the strip's edge; 0 and 300 lie well inside each part.
  for (const Case& c : {Case{QPoint(450, 0), false}, Case{QPoint(450, 27), false}, Case{QPoint(450, 28), true},
                        Case{QPoint(450, 300), true}}) {
    SCOPED_TRACE(c.from.y());
    const QRectF before = view->transform().imageRect();
    EXPECT_EQ(viewerDragTaken(view, c.from, QPoint(40, 30)), c.picture);
    // Taking the press and moving the picture must go together: a press left to the window may not
    // shift it, not even by the move that follows.
    EXPECT_EQ(view->transform().imageRect() != before, c.picture);
  }
  // A double click there does not zoom either.
  const double scale = view->transform().scale();
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(450, 10), view->mapToGlobal(QPointF(450, 10)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &twice);
  // An event that no widget takes comes back ignored, which shows that the double click was left
  // to the window as well.
  EXPECT_FALSE(twice.isAccepted());
  EXPECT_EQ(view->transform().scale(), scale);
  // Without a drag strip (a window that moves by its frame) the whole picture pans.
  host.theme->setProperty(OverlayLayer::windowDragStripProperty, QVariant());
  // The invalid QVariant above removed the property, so row 10, which belonged to the strip
  // before, is part of the picture now.
  const QRectF before = view->transform().imageRect();
  EXPECT_TRUE(viewerDragTaken(view, QPoint(450, 10), QPoint(40, 30)));
  EXPECT_NE(view->transform().imageRect(), before);
}

TEST(ImageViewScreen, AnUnreadableFileShowsTheErrorState) {
  auto* screen = new ImageViewScreen("/nowhere/x.png", std::make_shared<FakeWindow>());
  Window host(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->imageView()->state() == ZoomableImageView::State::failed; }));
}

TEST(ImageViewTransform, ZoomsAroundThePointerAndPansWithinThePicture) {
  ImageViewTransform t;
  // The picture comes first, then the view. The fit is the smaller of 500 / 1000 and 500 / 500, so
  // the picture becomes 500 x 250 and is centred with 125 free above and below.
  t.setSizes(QSizeF(1000, 500), QSizeF(500, 500));
  EXPECT_DOUBLE_EQ(t.fitScale(), 0.5);
  EXPECT_EQ(t.imageRect(), QRectF(0, 125, 500, 250));
  // The picture point under the pointer stays under it.
  const QPointF anchor(100, 250);
  const QRectF before = t.imageRect();
  // Turns the pointer's place into picture pixels: (100 - 0) / 0.5 = 200 across and (250 - 125) /
  // 0.5 = 250 down. At a scale of 2 this point stays put if the left edge moves to 100 - 400 =
  // -300.
  const QPointF pictureBefore = (anchor - before.topLeft()) / t.scale();
  t.zoomAt(anchor, 4);
  const QPointF pictureAfter = (anchor - t.imageRect().topLeft()) / t.scale();
  EXPECT_NEAR(pictureAfter.x(), pictureBefore.x(), 1e-9);
  EXPECT_NEAR(pictureAfter.y(), pictureBefore.y(), 1e-9);
  // Zooming out never goes below the fitted size; panning stops at the picture's edges.
  t.zoomAt(anchor, 0.001);
  EXPECT_TRUE(t.isFitted());
  // From the fit of 0.5 this gives a scale of 1, a picture 1000 wide in a view of 500. Its left
  // edge can therefore go from -500 to 0, and the two huge pans end exactly at those limits.
  t.zoomAt(QPointF(250, 250), 2);
  t.panBy(QPointF(10000, 0));
  EXPECT_DOUBLE_EQ(t.imageRect().left(), 0);
  t.panBy(QPointF(-10000, 0));
  EXPECT_DOUBLE_EQ(t.imageRect().right(), 500);
  // However large the factor, the scale ends at the upper limit itself, so the comparison can be
  // exact.
  t.zoomAt(QPointF(250, 250), 1e6);
  EXPECT_DOUBLE_EQ(t.scale(), ImageViewTransform::kMaxPixelScale);
}

TEST(Viewers, RegisteredViewersOpenFromTheThumbnailsWithoutTheNotAvailableTooltip) {
  registerViewers();
  // Makes a new fake on each call, unlike the audio card's maker, because the viewer asks for its
  // player by itself when it opens.
  PlayerFactory::setVideoMaker([] { return std::make_unique<FakeVideoPlayer>(); });
  auto* thumb = new HoverThumbnail("/m/a.mp4", std::nullopt);
  auto* imageThumb = new HoverImageThumbnail("/m/a.png");
  auto* audioThumb = new HoverAudioThumbnail("/m/a.mp3", "a.mp3", std::nullopt);
  auto* page = new QWidget;
  thumb->setParent(page);
  imageThumb->setParent(page);
  // Moved apart so that the three thumbnails do not lie on top of each other in the page.
  imageThumb->move(0, 60);
  audioThumb->setParent(page);
  audioThumb->move(0, 120);
  Window host(page, Fh::lightSet(), QSize(810, 620));
  // The three pointers have different types, so the list names their common base; it cannot be
  // deduced from them.
  for (ThumbnailView* t : std::initializer_list<ThumbnailView*>{thumb, imageThumb, audioThumb}) {
    EXPECT_TRUE(t->viewerAvailable());
    EXPECT_TRUE(t->toolTip().isEmpty());
  }
  // Qt has a focus widget only while one of the application's windows is active, so the check of
  // the keyboard focus below depends on this.
  host.theme->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(host.theme.get()));
  thumb->open();
  // The screen opens inside the same window, as a descendant of the host, and not as a window of
  // its own.
  ASSERT_TRUE(waitUntil([&] { return host.theme->findChild<VideoPlayerScreen*>() != nullptr; }));
  auto* screen = host.theme->findChild<VideoPlayerScreen*>();
  ASSERT_TRUE(waitUntil([&] { return screen->controller()->isPlaying(); }));
  // The screen has the keyboard once it shows.
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen; }));
  // Sent to whatever has the focus rather than to `screen`, so it proves that a user can type at
  // once without a click.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(screen->controller()->isPlaying());
  test_support::awaitTask(screen->controller()->close());
  // Closing ends before the widget is removed, so its disappearance is waited for; `screen` must
  // not be used after this.
  ASSERT_TRUE(waitUntil([&] { return host.theme->findChild<VideoPlayerScreen*>() == nullptr; }));
  // What registerViewers() and this test put in would stay for later tests in the same process, so
  // the video maker and all three viewers are emptied.
  PlayerFactory::setVideoMaker({});
  EditorRegistry::instance().setVideoPlayer({});
  EditorRegistry::instance().setImageViewer({});
  EditorRegistry::instance().setAudioPlayer({});
}

}  // namespace
