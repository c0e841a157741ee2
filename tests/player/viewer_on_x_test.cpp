// Under X the video screen draws through libmpv's render API (the on_x entries run it on a virtual
// X screen of its own; offscreen it skips).

#include <QGuiApplication>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "player/player_test_support.h"
#include "providers/theme_provider.h"
#include "screens/viewers/one_shot_timer.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_player_screen.h"
#include "support/await_task.h"
#include "support/wait.h"
#include "widgets/player/mpv_core.h"
#include "widgets/player/mpv_video_player.h"

namespace {

using test_support::waitUntil;

bool viewerOnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Under X the view draws through libmpv's render API: opening and closing the screen many times
// must free every render context and libmpv instance with it.
TEST(ViewerOnX, OpeningAndClosingTheVideoScreenLeaksNothing) {
  if (!viewerOnX()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
  const QString clip = player_test::tenFpsClip();
  auto cycle = [&] {
    MpvVideoPlayer::Options options;
    options.audioOutput = false;
    auto* screen = new VideoPlayerScreen(clip, std::make_unique<MpvVideoPlayer>(options),
                                         std::make_unique<QtOneShotTimer>(), std::make_shared<player_test::FakeWindow>());
    auto host = std::make_unique<ThemeProvider>(Fh::darkSet(), screen);
    host->resize(900, 680);
    host->show();
    ASSERT_TRUE(waitUntil([&] { return screen->controller()->isPlaying(); }));
    QTest::qWait(50);
    test_support::awaitTask(screen->controller()->close());
    host.reset();
  };
  // The count is taken after some cycles: the toolkit and the GL driver open a few files of
  // their own once, on a busy machine not always in the first cycle. A leak grows with the cycles.
  for (int i = 0; i < 6; ++i) cycle();
  ASSERT_TRUE(waitUntil([] { return MpvCore::liveCount() == 0; }));
  const QStringList before = player_test::openFdTargets();
  for (int i = 0; i < 16; ++i) cycle();
  // The cores end in the background: wait for them, then nothing may have grown.
  EXPECT_TRUE(waitUntil([&] { return MpvCore::liveCount() == 0 && player_test::openFdCount() <= before.size(); }));
  EXPECT_EQ(MpvCore::liveCount(), 0);
  EXPECT_LE(player_test::openFdCount(), before.size())
      << "before: " << before.join(' ').toStdString()
      << "\nafter: " << player_test::openFdTargets().join(' ').toStdString();
}

}  // namespace
