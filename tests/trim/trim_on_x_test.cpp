// The trim editors as the program opens them (through the trim openers, with the program's
// players): under X (xvfb-run with QT_QPA_PLATFORM=xcb) the video editor draws its picture at the
// clip's shape, plays and steps, whether its page is shown at once or only after its player has
// opened; the audio editor shows the cover it is given. TERVIK_GALLERY_DIR, when set, receives
// the pages as pictures.

#include <cmath>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "screens/trim/audio_trim_editor.h"
#include "screens/trim/video_trim_editor.h"
#include "support/app_folder.h"
#include "support/await_task.h"
#include "support/fake_players.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "widgets/player/player_factory.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/video_trim_provider.h"
#include "widgets/trim_opener.h"

namespace {

using namespace std::chrono_literals;
using test_support::awaitTask;
using test_support::waitUntil;

bool trimOnXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// How many points of the picture's middle row are lit (testsrc is mostly bright colours).
int litPoints(const QImage& picture) {
  const int y = picture.height() / 2;
  int lit = 0;
  for (int x = 0; x < picture.width(); x += 8) lit += qGray(picture.pixel(x, y)) > 60 ? 1 : 0;
  return lit;
}

void saveForLooking(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TERVIK_GALLERY_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  widget->grab().save(QDir(dir).filePath(name + ".png"));
}

class TrimOnXTest : public ::testing::Test {
 protected:
  test_support::AppFolder _folder;
};

TEST_F(TrimOnXTest, TheVideoEditorDrawsEveryShapeAtItsRatioPlaysAndSteps) {
  if (!trimOnXServer()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
  struct Case {
    const char* name;
    const char* slug;
    QString path;
    double ratio;
    // The page is shown only once its player has opened (no view was ready for it).
    bool shownLate;
  };
  const QString dir = _folder.scratch();
  const QString mpg = fixtures::mpeg2ProgramStream(dir, "no sound.mpg");
  const QString mp4 = fixtures::videoWithTone(dir, "four by three.mp4", 2.0, QSize(640, 480));
  const std::vector<Case> cases{
      {"mpeg2 program stream, shown at once", "mpg_at_once", mpg, 16.0 / 9.0, false},
      {"mpeg2 program stream, shown late", "mpg_late", mpg, 16.0 / 9.0, true},
      {"h264 with aac, shown at once", "mp4_at_once", mp4, 4.0 / 3.0, false},
      {"h264 with aac, shown late", "mp4_late", mp4, 4.0 / 3.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.path.isEmpty());
    auto* page = qobject_cast<VideoTrimEditor*>(VideoTrimOpener::create("Trim video", c.path, 2s, 2s, 0s, [](auto) {}));
    ASSERT_NE(page, nullptr);
    VideoTrimProvider* provider = page->provider();
    ThemeProvider host(Fh::darkSet(), page);
    host.resize(900, 680);
    if (c.shownLate) {
      ASSERT_TRUE(waitUntil([&] { return !provider->isLoading(); }));
      ASSERT_FALSE(provider->failure()) << provider->failure()->toStdString();
    }
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(waitUntil([&] { return !provider->isLoading(); }));
    ASSERT_FALSE(provider->failure()) << provider->failure()->toStdString();
    QWidget* view = page->videoView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(waitUntil([&] { return litPoints(view->grab().toImage()) > 4; })) << "a picture";
    auto ratioOf = [&] { return view->height() > 0 ? double(view->width()) / view->height() : 0.0; };
    EXPECT_TRUE(waitUntil([&] { return std::abs(ratioOf() - c.ratio) < 0.02; })) << ratioOf();
    saveForLooking(&host, QString("video_trim_x_%1").arg(c.slug));

    // A frame step shows the next frame (testsrc counts its frames on the picture).
    const QImage before = view->grab().toImage();
    awaitTask(provider->toNextFrame());
    EXPECT_NEAR(double(provider->position().count()), 40000, 2000);
    EXPECT_TRUE(waitUntil([&] { return view->grab().toImage() != before; })) << "the next frame";

    provider->play();
    ASSERT_TRUE(waitUntil([&] { return provider->isPlaying(); }));
    EXPECT_TRUE(waitUntil([&] { return provider->position() > 500ms; })) << "the time moves";
    provider->stop();
  }
}

TEST_F(TrimOnXTest, TheAudioEditorShowsTheCoverItIsGiven) {
  // Any platform: the cover is a plain picture.
  PlayerFactory::setAudioMaker([] { return std::make_unique<test_support::FakeAudioPlayer>(); });
  const QString song = fixtures::audioOnly(_folder.scratch(), "song.mp3", 2.0);
  const QString cover = QDir(_folder.scratch()).filePath("cover.png");
  ASSERT_TRUE(fixtures::runTool(
      "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=300x300", "-frames:v", "1", cover}));
  for (bool withCover : {true, false}) {
    SCOPED_TRACE(withCover ? "with a cover" : "without a cover");
    auto* page = qobject_cast<AudioTrimEditor*>(AudioTrimOpener::create(
        "Trim audio", song, 2s, 2s, 0s, [](auto) {}, withCover ? std::optional<QString>(cover) : std::nullopt));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->provider()->coverPath(), withCover ? std::optional<QString>(cover) : std::nullopt);
    ThemeProvider host(Fh::lightSet(), page);
    host.resize(900, 680);
    host.show();
    QWidget* area = page->findChild<QWidget*>("trimCover");
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(waitUntil([&] { return area->height() > 100; }));
    const QColor middle = area->grab().toImage().pixelColor(area->width() / 2, area->height() / 2);
    EXPECT_EQ(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60, withCover)
        << middle.name().toStdString();
  }
  PlayerFactory::setAudioMaker({});
}

}  // namespace
