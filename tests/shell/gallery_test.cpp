// Renders the shell's screens in the dark and the light colour set to PNG files, for looking at.
// Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <functional>

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_sidebar.h"
#include "screens/home/path_alert.h"
#include "screens/home/shell_button.h"
#include "screens/setup/manual_setup.h"
#include "shell/shell_test_support.h"
#include "tervik_app.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/statistics.h"
#include "utils/tool_path_test.h"
#include "widgets/dialog_box.h"
#include "widgets/overlay_layer.h"

namespace {

using shell_test::spin;
using shell_test::waitUntil;

QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }

// The window as a desktop without a compositor shows it: over the opaque window colour.
void save(QWidget* window, const Fh& set, const QString& name) {
  spin(60);
  // The image is sized in device pixels and then told the ratio, so the grab lines up when drawn
  // at 0, 0. A window of 810 by 620 at ratio 2 gives 1620 by 1240 pixels.
  QImage shot(window->size() * window->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
  shot.setDevicePixelRatio(window->devicePixelRatio());
  shot.fill(set.window);
  const QImage grabbed = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&shot);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(0, 0, grabbed);
  p.end();
  const QString path = QDir(galleryDir()).filePath(name + (set.isDark() ? "_dark.png" : "_light.png"));
  // A failed assertion leaves only this helper; the calling test goes on to its next picture.
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

class ShellGalleryTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, but TearDown still runs.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    ShellTest::SetUp();
    ErrorCatcher::instance().loadApplicationInfo();
    QDir().mkpath(galleryDir());
  }

  TervikApp* homeIn(const Fh& set) {
    // The setup state and the theme are stored before the root view is built, so that it starts
    // with both in place.
    storeSetUpState();
    putSetting("apptheme", set.isDark() ? QString("dark") : QString("light"));
    TervikApp* app = showRootView();
    spin(50);
    return app;
  }
};

}  // namespace

TEST_F(ShellGalleryTest, SetupScreens) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    const QString bin = folder("bin");
    const auto magick = fake_tools::writeFakeTool(bin, "convert");
    // Points the search for tools at the folder with the fake convert, so the pictures depend less
    // on what the machine has installed.
    ToolPathTest::setAssumedFoldersForTesting(QStringList{bin});
    ThemeProvider window(*set);
    window.resize(810, 620);
    auto* page = new ManualSetup([] {}, [] {});
    window.setChild(page);
    window.show();
    // Taken before the wait for the probe to end, to catch the page while it is still probing.
    save(&window, *set, "setup_probing");
    ASSERT_TRUE(waitUntil([&] { return !page->isProbing(); }));
    save(&window, *set, "setup_step0");
    page->onFfmpegPathChange("/usr/local/bin/ffmpeg");
    shell_test::click(page->finalStepButton());
    save(&window, *set, "setup_step1");
  }
}

TEST_F(ShellGalleryTest, HomeSections) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    TervikApp* app = homeIn(*set);
    TaskProvider* provider = app->taskProvider();
    save(window(), *set, "home_page");
    // The page depends on the section and the selected tool together, so both are set before a
    // picture.
    provider->openScreen("videoCompressor");
    provider->changeShowenScreen("allToolsScreen");
    save(window(), *set, "all_tools_page");
    provider->changeShowenScreen("aboutScreen");
    save(window(), *set, "about_page");
    provider->openScreen("videoMerger");
    provider->changeShowenScreen("videoToolsScreen");
    save(window(), *set, "sidebar_video_tools");
    provider->openScreen("videoAudioExtractor");
    provider->changeShowenScreen("audioToolsScreen");
    save(window(), *set, "sidebar_audio_tools");
    provider->openScreen("gifimageCompressor");
    provider->changeShowenScreen("imageToolsScreen");
    // These are plain field writes, so notify() has to follow them. The sample then reports 50
    // percent. The counts go back to 0 below, before the path alert is pictured.
    provider->queuedCount = 4;
    provider->doneCount = 1;
    provider->notify();
    Statistics sample;
    sample.percentage = 50;
    emit provider->statsStream(sample);
    save(window(), *set, "sidebar_image_tools_with_progress");
    provider->queuedCount = 0;
    provider->doneCount = 0;
    provider->openScreen("videoCompressor");
    provider->changeShowenScreen("homeScreen");
    openDialogFrame(app, new PathAlert("FFmpeg and ImageMagick were not found at the given paths!"), true);
    spin(400);
    save(window(), *set, "path_alert");
    for (OverlayLayer* layer : OverlayLayer::layersOf(window())) layer->close();
    spin(300);
    // Called by hand to give the next colour set a fresh fixture within one test. The framework's
    // own TearDown pairs with the last SetUp. `app` and `provider` belong to the old fixture, so
    // each pass fetches them again.
    TearDown();
    SetUp();
  }
}
