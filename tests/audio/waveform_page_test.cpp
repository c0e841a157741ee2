#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "screens/audio/audio_waveform_video_in_options.h"
#include "screens/audio/waveform_video.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker_panel.h"
#include "widgets/my_page.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/output_widgets/audio_waveform_subtitle.h"
#include "widgets/overlay_layer.h"
#include "widgets/page_action_button.h"
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"
#include "widgets/text_label.h"
#include "widgets/wv_background_image.h"
#include "widgets/wv_color_picker.h"

namespace {

using namespace std::chrono_literals;
using audio_test::AudioTest;
using audio_test::fakeInput;
using audio_test::tone;
using audio_test::waitUntil;
using test_support::awaitTask;

// The page's size rules on the tool-wide options, and the picture choices.
TEST_F(AudioTest, WaveformPageAppliesTheSizeRules) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioWaveformVideo");
  PageHost<WaveformVideo> host(*provider);
  AudioWaveformTasks* tool = provider->tool<AudioWaveformTasks>();
  ASSERT_NE(tool, nullptr);
  auto& d = tool->defaults;
  host.page->chooseRatio("9:16");
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(224, 400));
  host.page->chooseRatio("16:9");
  host.page->setWidth(1280);
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(1280, 720));
  host.page->setHeight(1000);
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(1776, 1000));
  host.page->setWidth(0);  // an emptied field keeps the values
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(1776, 1000));
  host.page->chooseRatio("Auto");
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(1000, 1000));
  host.page->setWidth(300);
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(300, 1000));

  // A picture whose size cannot be read is refused with a toast and changes nothing.
  const QString notPicture = QDir(scratch()).filePath("fake.png");
  QFile f(notPicture);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  awaitTask(host.page->pickBackground(notPicture));
  EXPECT_EQ(*d.background, "#007AFF");
  EXPECT_FALSE(d.backgroundImage);
  EXPECT_EQ(feedback->toasts(), QStringList{WaveformVideo::kUnreadablePictureText});

  const QString picture = fixtures::stillImage(scratch(), "wide.png", QSize(192, 108));
  awaitTask(host.page->pickBackground(picture));
  EXPECT_EQ(*d.background, picture);
  ASSERT_TRUE(d.backgroundImage);
  EXPECT_EQ(d.backgroundImage->width, 192);
  host.page->setUseImageSize(true);
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(192, 108));
  EXPECT_EQ(*d.ratio, "Auto");
  host.page->setUseImageSize(std::nullopt);
  EXPECT_FALSE(*d.useImageSize);
  EXPECT_EQ(QSize(*d.width, *d.height), QSize(192, 108));
  host.page->chooseSolidColor();
  EXPECT_FALSE(d.backgroundImage);
  EXPECT_EQ(*d.background, picture);  // the colour comes with the overlay's first choice
  host.page->setBackgroundColor(QColor("#112233"));
  EXPECT_EQ(*d.background, "#112233");
}

// The colour overlays open in `window` now.
int openOverlays(QWidget* window) {
  int open = 0;
  for (ColorPanel* overlay : window->findChildren<ColorPanel*>()) open += overlay->isVisible() ? 1 : 0;
  return open;
}

// After a picture background, one "Solid color" drops the picture and opens the colour overlay,
// which the swatch then on the page owns: choosing it again closes the overlay.
TEST_F(AudioTest, OneSolidColorChoiceAfterAPictureOpensTheOverlay) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioWaveformVideo");
  PageHost<WaveformVideo> host(*provider);
  auto& d = provider->tool<AudioWaveformTasks>()->defaults;
  awaitTask(host.page->pickBackground(fixtures::stillImage(scratch(), "wide.png", QSize(192, 108))));
  ASSERT_TRUE(d.backgroundImage);
  host.page->backgroundSwatch()->choose(WVBackgroundImage::kSolidColor);
  EXPECT_TRUE(waitUntil([&] { return openOverlays(host.window.get()) == 1; }));
  EXPECT_FALSE(d.backgroundImage);
  EXPECT_TRUE(host.page->backgroundSwatch()->isOverlayOpen());
  host.page->backgroundSwatch()->choose(WVBackgroundImage::kSolidColor);
  EXPECT_TRUE(waitUntil([&] { return openOverlays(host.window.get()) == 0; }));
  EXPECT_FALSE(host.page->backgroundSwatch()->isOverlayOpen());
  // Without a picture the same choice opens and closes it as before.
  host.page->backgroundSwatch()->choose(WVBackgroundImage::kSolidColor);
  EXPECT_TRUE(waitUntil([&] { return openOverlays(host.window.get()) == 1; }));
  host.page->backgroundSwatch()->choose(WVBackgroundImage::kSolidColor);
  EXPECT_TRUE(waitUntil([&] { return openOverlays(host.window.get()) == 0; }));
}

// The same in a file's panel, which builds its controls anew as the picture goes.
TEST_F(AudioTest, OneSolidColorChoiceInARebuiltPanelOpensTheOverlay) {
  auto provider = makeProvider();
  QWidget window;
  window.resize(600, 400);
  auto* column = new QVBoxLayout(&window);
  auto input = fakeInput("/music/a.mp3");
  input->audioWaveformOptions.background = "/own.png";
  input->audioWaveformOptions.backgroundImage = ImageWithSize{"/own.png", 10, 10};
  // The panel builds its controls anew itself: the picture's rows go with the picture.
  QPointer<AudioWaveformVideoInOptions> panel = new AudioWaveformVideoInOptions(input, {}, &window, provider.get());
  column->addWidget(panel);
  window.show();
  // The swatch shown (the one the panel was built with goes once the choice is over).
  const auto swatch = [&]() -> WVBackgroundImage* {
    for (WVBackgroundImage* shown : panel->findChildren<WVBackgroundImage*>()) {
      if (shown->isVisible()) return shown;
    }
    return nullptr;
  };
  swatch()->choose(WVBackgroundImage::kSolidColor);
  EXPECT_TRUE(waitUntil([&] { return openOverlays(&window) == 1; }));
  EXPECT_FALSE(input->audioWaveformOptions.backgroundImage);
  ASSERT_TRUE(waitUntil([&] { return swatch() != nullptr; }));
  EXPECT_TRUE(swatch()->isOverlayOpen());
  swatch()->choose(WVBackgroundImage::kSolidColor);
  EXPECT_TRUE(waitUntil([&] { return openOverlays(&window) == 0; }));
}

// The wave's "Color" swatch, on the page and in a file's panel, as the user clicks it: a click
// opens its colour panel (and it stays open), the next one closes it.
TEST_F(AudioTest, ClickingTheWaveColorSwatchOpensItsPanel) {
  auto provider = makeProvider();
  provider->openScreen("audioWaveformVideo");
  struct Place {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;  // a shown window holding the swatch
  };
  auto input = fakeInput("/music/a.mp3");
  const Place places[] = {
      {"the page's options",
       [&] {
         auto host = std::make_unique<PageHost<WaveformVideo>>(*provider);
         return std::move(host->window);
       }},
      {"a file's panel",
       [&] {
         auto window = std::make_unique<QWidget>();
         window->resize(600, 400);
         auto* column = new QVBoxLayout(window.get());
         column->addWidget(new AudioWaveformVideoInOptions(input, {}, window.get(), provider.get()));
         window->show();
         return window;
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    const std::unique_ptr<QWidget> window = place.make();
    auto* swatch = window->findChild<WVColorPicker*>();
    ASSERT_NE(swatch, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
    EXPECT_EQ(openOverlays(window.get()), 1) << "the click opens the panel";
    EXPECT_TRUE(swatch->isOverlayOpen());
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
    EXPECT_TRUE(waitUntil([&] { return openOverlays(window.get()) == 0; })) << "the next click closes it";
  }
}

// The window closes while the colour panel's field holds a typed code and the focus is still in
// it: the whole code typed is the colour, and nothing rebuilds the page going away with the
// window, neither as the window closes nor as it is torn down.
TEST_F(AudioTest, ClosingTheWindowWithACodeTypedInTheColourFieldRebuildsNothing) {
  auto provider = makeProvider();
  provider->openScreen("audioWaveformVideo");
  const std::optional<QString> colourBefore = provider->tool<AudioWaveformTasks>()->defaults.waveFormColors;
  auto host = std::make_unique<PageHost<WaveformVideo>>(*provider);
  QWidget* window = host->window.get();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  WVColorPicker* swatch = host->page->waveColorSwatch();
  ASSERT_NE(swatch, nullptr);
  swatch->toggleOverlay();
  ColorPanel* panel = ColorPanel::openIn(window);
  ASSERT_NE(panel, nullptr);
  AccentLineEdit* field = panel->hexField()->editor();
  field->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("#12AB34"));

  int rebuilds = 0;
  QObject counter;
  provider->connectKeyedView(&counter, QStringLiteral("audioWaveformVideo"), [&] { ++rebuilds; });
  window->close();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  host.reset();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(rebuilds, 0);
  EXPECT_NE(colourBefore, QStringLiteral("#12AB34"));
  EXPECT_EQ(provider->tool<AudioWaveformTasks>()->defaults.waveFormColors, QStringLiteral("#12AB34"));
}

// The panel's edits write only the file's record, with the sizes resolved at its build.
TEST_F(AudioTest, WaveformPanelEditsTheFilesRecord) {
  auto provider = makeProvider();
  AudioWaveformTasks* tool = provider->tool<AudioWaveformTasks>();
  tool->defaults.ratio = "16:9";
  auto input = fakeInput("/music/a.mp3");
  {
    AudioWaveformVideoInOptions panel(input, {}, nullptr, provider.get());
    panel.setWidth(1280);
  }
  EXPECT_EQ(input->audioWaveformOptions.width, 1280);
  EXPECT_EQ(input->audioWaveformOptions.height, 720);
  EXPECT_EQ(*tool->defaults.width, 400);

  auto second = fakeInput("/music/b.mp3");
  tool->defaults.ratio = "Auto";
  int changes = 0;
  {
    AudioWaveformVideoInOptions panel(second, [&] { ++changes; }, nullptr, provider.get());
    panel.chooseRatio("16:9");
  }
  EXPECT_EQ(second->audioWaveformOptions.ratio, "16:9");
  EXPECT_EQ(second->audioWaveformOptions.width, 400);
  EXPECT_EQ(second->audioWaveformOptions.height, 224);
  EXPECT_EQ(changes, 1);

  // Only the global picture: ticking takes its size and "Auto".
  tool->defaults.backgroundImage = ImageWithSize{"/g.png", 640, 480};
  auto third = fakeInput("/music/c.mp3");
  {
    AudioWaveformVideoInOptions panel(third, {}, nullptr, provider.get());
    panel.setUseImageSize(true);
  }
  EXPECT_EQ(third->audioWaveformOptions.width, 640);
  EXPECT_EQ(third->audioWaveformOptions.height, 480);
  EXPECT_EQ(third->audioWaveformOptions.ratio, "Auto");
  // "Solid color" drops the file's own picture record; the global one applies again.
  third->audioWaveformOptions.backgroundImage = ImageWithSize{"/own.png", 10, 10};
  {
    AudioWaveformVideoInOptions panel(third, {}, nullptr, provider.get());
    panel.chooseSolidColor();
    panel.setHeight(0);  // refused: nothing stored, nothing divided
  }
  EXPECT_FALSE(third->audioWaveformOptions.backgroundImage);
  EXPECT_EQ(third->audioWaveformOptions.height, 480);
  EXPECT_EQ(tool->resolve(*third).backgroundImage->path, "/g.png");
}

// The mode menu shows each title whole ("Point Mode - Precise Waveforms"), in both colour sets.
TEST_F(AudioTest, WaveformModeMenuShowsEveryTitleWhole) {
  auto provider = makeProvider();
  provider->openScreen("audioWaveformVideo");
  for (const Fh* colours : {&Fh::darkSet(), &Fh::lightSet()}) {
    PageHost<WaveformVideo> host(*provider, *colours);
    auto* modes = host.page->findChild<AudioWaveformModePopUp*>("waveModeMenu");
    ASSERT_NE(modes, nullptr);
    modes->button()->showButtonMenu();
    MyPopupMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      const auto layers = OverlayLayer::layersOf(host.window.get());
      menu = layers.isEmpty() ? nullptr : qobject_cast<MyPopupMenu*>(layers.last()->content());
      return menu != nullptr;
    }));
    const auto cut = [&] {
      QStringList titles;
      for (MyPopupMenuEntry* entry : menu->entries()) {
        for (TextLabel* label : entry->findChildren<TextLabel*>()) {
          if (label->width() + 0.5 < QFontMetricsF(label->font()).horizontalAdvance(label->label())) {
            titles << label->label();
          }
        }
      }
      return titles;
    };
    EXPECT_TRUE(waitUntil([&] { return menu->entries().size() == 4 && cut().isEmpty(); }))
        << cut().join(", ").toStdString();
    EXPECT_TRUE(host.window->rect().contains(menu->geometry())) << "the menu stays inside the window";
    OverlayLayer::layersOf(host.window.get()).last()->close();
  }
}

TEST(WaveformSummary, ShowsTheQueuedSizeAndShape) {
  OutputFile file(TaskFrom::audioWaveformVideo, MediaInformation(), "/a.mp3", OutputStatus::inQueue);
  AudioWaveformOptions options;
  options.width = 640;
  options.height = 360;
  options.waveformType = "horizontal";
  file.audioWaveformOptions = options;
  EXPECT_EQ(AudioWaveformSubtitle::pendingSizeText(file, true), "640x360");
  EXPECT_EQ(AudioWaveformSubtitle::pendingSizeText(file, false), "");
  EXPECT_EQ(AudioWaveformSubtitle::typeText(file), "Horizontal");
}

// Three tones on the page, one with its own picture background and shape, "Start": three MP4
// videos of the chosen sizes beside their inputs.
TEST_F(AudioTest, WaveformPageMakesThreeVideos) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioWaveformVideo");
  const QString a = tone(folder("music"), "a.wav", 44100, 2, 1.0);
  const QString b = tone(folder("music"), "b.mp3", 44100, 1, 1.0);
  const QString c = tone(folder("music"), "c.flac", 48000, 2, 1.0);
  const QString picture = fixtures::stillImage(folder("music"), "bg.png", QSize(200, 100));
  awaitTask(provider->addInputAudios({a, b, c}, nullptr));
  {
    PageHost<WaveformVideo> host(*provider);
    ASSERT_EQ(host.page->inputs().size(), 3);
    host.page->setWidth(160);
    host.page->setHeight(120);
    auto third = host.page->inputs()[2];
    {
      AudioWaveformVideoInOptions panel(third, {}, nullptr, provider.get());
      awaitTask(panel.pickBackground(picture));
    }
    third->audioWaveformOptions.waveformType = "horizontal";
    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
  const QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 3);
  for (const OutputFile& row : rows) {
    SCOPED_TRACE(row.inputPath.toStdString());
    EXPECT_EQ(row.status, OutputStatus::success);
    ASSERT_TRUE(row.outputPath);
    EXPECT_TRUE(row.outputPath->endsWith(".mp4"));
    const MediaInformation info = audio_test::probe(*row.outputPath);
    ASSERT_TRUE(info.firstVideoStream());
    EXPECT_EQ(info.firstVideoStream()->codec_name, "h264");
    EXPECT_EQ(info.firstVideoStream()->width, 160);
    EXPECT_EQ(info.firstVideoStream()->height, 120);
    EXPECT_EQ(info.audioCount(), 1);
  }
}

}  // namespace
