// Renders the waveform page (three inputs; colour and picture backgrounds; the colour overlay
// open) in both colour sets, and one frame of each of the four output forms, for looking at.
// Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <chrono>
#include <memory>

#include <QDir>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "screens/audio/waveform_video.h"
#include "support/media_fixtures.h"
#include "video/page_host.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"
#include "widgets/wv_background_image.h"
#include "widgets/wv_color_picker.h"

namespace {

using namespace std::chrono_literals;
using audio_test::AudioTest;
using audio_test::probedInput;
using audio_test::spin;
using audio_test::waitUntil;

// An unset variable reads as an empty string, which both SetUp and TearDown take as "skip".
QString waveformGalleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* waveformSetName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// SetUp makes one still picture and three probed one-second tones in different formats, anew for
// each test, so options that one test sets on an input do not reach the next.
class WaveformGallery : public AudioTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, before the base fixture is set up, and the test body
    // does not run.
    if (waveformGalleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    AudioTest::SetUp();
    provider = makeProvider();
    const QString dir = folder("music");
    picture = fixtures::stillImage(dir, "bg.png", QSize(320, 180));
    const QStringList names = {"morning_walk.mp3", "field_recording.wav", "interview.flac"};
    for (const QString& name : names) {
      const QString path = audio_test::tone(dir, name, 44100, 2, 1.0);
      ASSERT_FALSE(path.isEmpty());
      inputs << probedInput(path);
    }
  }
  void TearDown() override {
    // The provider goes before the base fixture that it was made under is torn down.
    provider.reset();
    // TearDown runs even after a skip, so the base is torn down only when its SetUp was called.
    if (!waveformGalleryDir().isEmpty()) AudioTest::TearDown();
  }

  void save(QWidget* window, const QString& name, const Fh& colours) {
    spin(80);
    // The set's name keeps the two passes apart: "waveform_page_colour" becomes
    // waveform_page_colour_dark.png or waveform_page_colour_light.png.
    const QString path = QDir(waveformGalleryDir()).filePath(name + "_" + waveformSetName(colours) + ".png");
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  }

  std::unique_ptr<TaskProvider> provider;
  InputAudioList inputs;
  QString picture;
};

TEST_F(WaveformGallery, Page) {
  // The second input gets its own shape and width and the third a range of 600 ms (200 to 800)
  // within its one-second tone, while the first stays on the tool's defaults.
  inputs[1]->audioWaveformOptions.waveformType = "horizontal";
  inputs[1]->audioWaveformOptions.width = 640;
  inputs[2]->audioWaveformOptions.start = 200ms;
  inputs[2]->audioWaveformOptions.end = 800ms;
  provider->openScreen("audioWaveformVideo");
  provider->inputAudios["audioWaveformVideo"] = inputs;
  auto* tool = provider->tool<AudioWaveformTasks>();
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    // The previous pass ends with the picture as background, so each colour set starts by going
    // back to a plain colour.
    tool->defaults.background = "#007AFF";
    tool->defaults.backgroundImage.reset();
    {
      PageHost<WaveformVideo> host(*provider, *set, 900);
      // The rows are not there as soon as the host is built, and tileAt needs them.
      ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
      host.page->list()->tileAt(1)->setExpanded(true);
      save(host.window.get(), "waveform_page_colour", *set);
      host.page->waveColorSwatch()->toggleOverlay();
      save(host.window.get(), "waveform_page_wave_overlay", *set);
      // Closes the wave overlay again, so that the next picture shows only the background's.
      host.page->waveColorSwatch()->toggleOverlay();
      host.page->backgroundSwatch()->choose(WVBackgroundImage::kSolidColor);
      save(host.window.get(), "waveform_page_background_overlay", *set);
      host.page->backgroundSwatch()->choose(WVBackgroundImage::kSolidColor);
      host.page->findChild<AudioWaveformModePopUp*>("waveModeMenu")->button()->showButtonMenu();
      spin(400);  // the menu unfolds
      save(host.window.get(), "waveform_page_mode_menu", *set);
    }
    // The mode and the swatches changed in place, beside the same values built anew: the two
    // pictures are the same.
    const AudioWaveformOptions before = tool->defaults;
    // The order matters. The first round changes the tool's defaults through the page's setters
    // and the second builds a page from those changed defaults. With the names swapped, the built
    // page would show the old values.
    for (const char* name : {"waveform_page_changed_in_place", "waveform_page_changed_built"}) {
      PageHost<WaveformVideo> host(*provider, *set, 900);
      ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
      host.page->list()->tileAt(1)->setExpanded(true);
      if (QString::fromLatin1(name).endsWith("in_place")) {
        spin(80);
        host.page->setMode("p2p");
        host.page->setWaveColor(QColor("#FF8800"));
        host.page->setBackgroundColor(QColor("#224466"));
      }
      save(host.window.get(), name, *set);
    }
    // Drops the "p2p" mode and both colours set above, so they show neither in the picture shot
    // nor in the next colour set.
    tool->defaults = before;
    tool->defaults.background = picture;
    tool->defaults.backgroundImage = ImageWithSize{picture, 320, 180};
    tool->defaults.useImageSize = true;
    {
      PageHost<WaveformVideo> host(*provider, *set, 900);
      ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
      host.page->list()->tileAt(0)->setExpanded(true);
      save(host.window.get(), "waveform_page_picture", *set);
    }
    // The top of the loop resets the background and its picture but not this flag, so it is
    // cleared here.
    tool->defaults.useImageSize = false;
  }
}

// One frame (at 0.5 s) of each form, in two looks: white over blue, dark over light.
TEST_F(WaveformGallery, OutputFrames) {
  // The videos stay in this working folder; only the extracted frames go to the gallery.
  const QString dir = folder("frames");
  struct Look {
    const char* name;
    const char* wave;
    const char* background;
  };
  // Two looks, two shapes and two backgrounds give eight frames. With a picture behind, a look
  // changes only the wave's colour.
  for (const Look& look : {Look{"white_on_blue", "#ffffff", "#007AFF"}, Look{"dark_on_light", "#202020", "#f0f0f0"}}) {
    for (const bool circle : {false, true}) {
      for (const bool withPicture : {false, true}) {
        AudioWaveformOptions o = provider->tool<AudioWaveformTasks>()->defaults;
        o.width = 320;
        o.height = 240;
        o.waveformType = circle ? "circle" : "horizontal";
        o.waveFormColors = look.wave;
        o.background = withPicture ? picture : look.background;
        // The size is that of the still made in SetUp, not of the 320x240 frame.
        if (withPicture) o.backgroundImage = ImageWithSize{picture, 320, 180};
        const QString name = QStringLiteral("waveform_%1_%2_%3")
                                 .arg(circle ? "circle" : "line", withPicture ? "picture" : "colour", look.name);
        const QString video = QDir(dir).filePath(name + ".mp4");
        QString log;
        ASSERT_TRUE(fixtures::runFfmpeg(AudioWaveformTasks::_getFFmpegCommand(*inputs[0], o, video), &log))
            << log.toStdString();
        // With -ss ahead of -i ffmpeg seeks in the input, here to the middle of the one-second
        // video, and then writes a single frame.
        ASSERT_TRUE(fixtures::runFfmpeg(
            {"-ss", "0.5", "-i", video, "-frames:v", "1", QDir(waveformGalleryDir()).filePath(name + ".png")}, &log))
            << log.toStdString();
      }
    }
  }
}

}  // namespace
