// Renders the playground preview and its tool bar in their forms, in both colour sets, to PNG
// files for looking at. Runs only when TERVIK_GALLERY_DIR names the folder to write to. Under X
// (xvfb-run) the picture shows through libmpv's render API; elsewhere it stays black.
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/buttons_bar.h"
#include "screens/video_editor/crop_area.h"
#include "screens/video_editor/editor_video_player.h"
#include "screens/video_editor/import_card.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "video_editor/editor_test_support.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/player/video_clip_player.h"

namespace {

using namespace std::chrono_literals;
using test_support::awaitTask;
using test_support::waitUntil;

QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QCoro::Task<std::optional<MediaInformation>> probeNow(QString path) { co_return editor_test::probe(path); }

class PreviewGallery : public editor_test::EditorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    EditorTest::SetUp();
    QDir().mkpath(galleryDir());
  }
  const Fh& set() const { return GetParam() ? Fh::darkSet() : Fh::lightSet(); }
  QString name(const QString& what) const {
    return QDir(galleryDir()).filePath(QStringLiteral("playground_%1_%2.png").arg(what, GetParam() ? "dark" : "light"));
  }

  std::unique_ptr<VideoEditorProvider> makeEditor() {
    VideoEditorServices s;
    s.makePlayer = [] {
      MpvVideoPlayer::Options options;
      options.videoOutput = onX();
      options.audioOutput = false;
      return std::make_unique<VideoClipPlayer>(std::make_unique<MpvVideoPlayer>(options));
    };
    s.probe = [](QString path) { return probeNow(std::move(path)); };
    s.database = []() -> AppDatabase& { return Cache::database(); };
    s.feedback = feedback;
    s.loadSettle = 0ms;
    return std::make_unique<VideoEditorProvider>(std::nullopt, std::move(s));
  }
};

TEST_P(PreviewGallery, PreviewAndToolBar) {
  // A wide clip with two audio streams (one tagged) and a tall one.
  const QString dir = folder("media");
  const QString wide = dir + "/wide.mp4";
  ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-v",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc2=size=1280x720:rate=30:duration=8",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=300:duration=8",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=500:duration=8",
                                           "-map",
                                           "0",
                                           "-map",
                                           "1",
                                           "-map",
                                           "2",
                                           "-metadata:s:a:0",
                                           "language=eng",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "ultrafast",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           wide}));
  const QString tall = fixtures::videoWithTone(dir, "tall.mp4", 5.0, QSize(360, 640));

  auto editor = makeEditor();
  editor->aspectRatio = 9.0 / 16;
  editor->aspectRatioName = "9:16";
  auto* page = new QWidget;
  // The editor page's ground.
  page->setAutoFillBackground(true);
  QPalette ground = page->palette();
  ground.setColor(QPalette::Window, set().window);
  page->setPalette(ground);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* preview = new PlaygroundUi::EditorVideoPlayer(*editor, page);
  auto* bar = new PlaygroundUi::ButtonsBar(*editor, page);
  column->addWidget(preview, 1);
  column->addWidget(bar);
  ThemeProvider host(set(), page);
  host.resize(1000, 440);
  host.show();
  QTest::qWait(100);
  ASSERT_TRUE(host.grab().save(name("import_card")));

  runUnawaited(preview->importCard()->importFiles({wide, tall}));
  EXPECT_EQ(preview->importCard()->text(), "Importing media...");
  QTest::qWait(30);
  ASSERT_TRUE(host.grab().save(name("importing")));
  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.size() == 2; }, 30000));
  awaitTask(editor->seek(2s));
  QTest::qWait(500);
  ASSERT_TRUE(host.grab().save(name("paused")));

  editor->addCropToAsset();
  QTest::qWait(300);
  ASSERT_TRUE(host.grab().save(name("paused_crop")));
  ASSERT_TRUE(bar->audioTrackButton() != nullptr);

  editor->play();
  QTest::qWait(700);
  ASSERT_TRUE(host.grab().save(name("playing_cropped")));
  editor->stop();
  editor->removeCropToAsset();
  editor->play();
  QTest::qWait(700);
  ASSERT_TRUE(host.grab().save(name("playing")));
  editor->stop();
  awaitTask(editor->toNextClip());
  QTest::qWait(500);
  ASSERT_TRUE(host.grab().save(name("paused_tall")));
  awaitTask(editor->toPrevClip());
  QTest::qWait(300);
  ASSERT_NE(bar->audioTrackButton(), nullptr);
  bar->audioTrackButton()->showButtonMenu();
  QTest::qWait(400);
  ASSERT_TRUE(host.grab().save(name("audio_track_menu")));
  editor->dispose();
}

INSTANTIATE_TEST_SUITE_P(Sets, PreviewGallery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
