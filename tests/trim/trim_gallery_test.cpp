// Renders both trim editors in both colour sets to PNG files, for looking at. Runs only when
// TERVIK_GALLERY_DIR names the folder to write to. Under X (xvfb-run) the video shows through
// libmpv's render API; elsewhere the picture stays black.

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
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
#include "trim/trim_test_support.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/player/mpv_audio_player.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/play_ticker.h"
#include "widgets/trim/video_trim_provider.h"

namespace {

using namespace std::chrono_literals;
using test_support::waitUntil;

QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* setName(const Fh& set) { return set.isDark() ? "dark" : "light"; }
bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The parameter picks the colour set, true for dark, and each test puts the set's name into its
// file names, so the two rounds don't overwrite each other's pictures.
class TrimGallery : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no folder, clip or player is made
    // without a target folder.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    QDir().mkpath(galleryDir());
    test_support::awaitTask(
        TaskHelper::instance().initialize(_folder.appSupport(), "ffmpeg", "convert", QDir::tempPath()));
  }
  const Fh& set() const { return GetParam() ? Fh::darkSet() : Fh::lightSet(); }
  void save(QWidget* widget, const QString& name) {
    // A failed save marks the test as failed but returns from this helper alone; the calling test
    // goes on to its next picture.
    ASSERT_TRUE(widget->grab().save(QDir(galleryDir()).filePath(name + ".png")));
  }
  test_support::AppFolder _folder;
};

TEST_P(TrimGallery, VideoTrimEditor) {
  const QString clip = fixtures::videoWithTone(_folder.scratch(), "pattern.mp4", 40.0, QSize(640, 360));
  MpvVideoPlayer::Options options;
  options.videoOutput = onX();
  options.audioOutput = false;
  auto* provider = new VideoTrimProvider(clip, 40s, 40s, 0s, std::make_unique<MpvVideoPlayer>(options),
                                         std::make_unique<QtPlayTicker>());
  auto* editor = new VideoTrimEditor("Trim video", {}, provider, &trim_test::keepSize);
  ThemeProvider host(set(), editor);
  host.resize(900, 680);
  host.show();
  ASSERT_TRUE(waitUntil([&] { return !provider->isLoading(); }));
  // The markers at 5 s and 31 s fall on either side of the 8 to 27 s range and the playhead at 15
  // s inside it, so one picture shows each of these cases.
  provider->commitStart("00:08");
  provider->commitEnd("00:27");
  provider->addMarker(5s);
  provider->addMarker(31s);
  provider->seekTo(15s);
  // A fixed pause, because no condition awaited here tells when the frame at 15 s has been drawn.
  QTest::qWait(800);
  save(&host, QString("video_trim_%1").arg(setName(set())));

  auto* broken = new VideoTrimProvider("/nowhere/gone.mp4", 10s, 10s, 0s, std::make_unique<MpvVideoPlayer>(options),
                                       std::make_unique<QtPlayTicker>());
  auto* brokenEditor = new VideoTrimEditor("Trim video", {}, broken, &trim_test::keepSize);
  ThemeProvider brokenHost(set(), brokenEditor);
  brokenHost.resize(900, 680);
  brokenHost.show();
  // This path is meant not to open, so the wait is for the failure itself, which the page has to
  // show in the picture.
  ASSERT_TRUE(waitUntil([&] { return broken->failure().has_value(); }));
  save(&brokenHost, QString("video_trim_%1_unopenable").arg(setName(set())));
}

TEST_P(TrimGallery, AudioTrimEditor) {
  const QString song = _folder.scratch() + "/tones.wav";
  // The volume swings between 0.2 and 1.0 to give the waveform visible hills: at 0 s it is 0.2,
  // near 4.7 s it peaks at 1.0, and near 9.4 s it is back at 0.2. With eval=frame ffmpeg works the
  // formula out for each audio frame instead of once.
  ASSERT_TRUE(fixtures::runTool(
      "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                 "sine=frequency=300:sample_rate=44100:duration=60,volume='0.2+0.8*abs(sin(t/3))':eval=frame", song}));
  const QString cover = fixtures::stillImage(_folder.scratch(), "cover.png", QSize(500, 500));
  for (bool withCover : {true, false}) {
    MpvAudioPlayer::Options options;
    options.audioOutput = false;
    auto* provider = new AudioTrimProvider(song, withCover ? std::optional<QString>(cover) : std::nullopt, 60s, 60s,
                                           0s, std::make_unique<MpvAudioPlayer>(options));
    auto* editor = new AudioTrimEditor({}, provider, &trim_test::keepSize);
    ThemeProvider host(set(), editor);
    host.resize(900, 680);
    host.show();
    // The waveform and the player become ready separately, and the picture needs both.
    ASSERT_TRUE(waitUntil([&] { return provider->isWaveformLoaded() && provider->isReady(); }));
    provider->commitStart("00:12");
    provider->commitEnd("00:45");
    provider->addMarker(6s);
    provider->addMarker(50s);
    provider->seekTo(25s);
    QTest::qWait(300);
    save(&host, QString("audio_trim_%1_%2").arg(setName(set()), withCover ? "cover" : "no_cover"));
    // The zoomed picture's name says nothing of the cover, so it is taken in one of the two
    // rounds. The zoom comes before the jump, as the offset 2400 is meant for the enlarged
    // timeline.
    if (!withCover) {
      provider->timeline()->scaleStart();
      provider->timeline()->scaleUpdate(100, false);
      provider->timeline()->scroll()->jumpTo(2400);
      QTest::qWait(100);
      save(&host, QString("audio_trim_%1_closest").arg(setName(set())));
    }
  }
}

// The suffixes must match the choice made in set(), where true is dark.
INSTANTIATE_TEST_SUITE_P(Sets, TrimGallery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
