/*
 * Drives the pages and per-file panels of four video tools (change speed, audio extractor, flip
 * and rotate, GIF maker) with simulated clicks and key presses, then reads back where each choice
 * landed. A choice on a page goes into the tool's defaults; a choice in a panel goes into the
 * options of its one file, and a panel whose file has no value of its own shows the tool's. The
 * page tests therefore build a panel only after the defaults it should show are set. The summary
 * tests at the end need neither widgets nor a provider: they fill in output records by hand and
 * compare the texts built from them.
 */
#include <chrono>
#include <memory>

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "screens/video/flip_rotate_controls.h"
#include "screens/video/video_audio_extractor.h"
#include "screens/video/video_audio_extractor_in_options.h"
#include "screens/video/video_change_speed.h"
#include "screens/video/video_change_speed_in_options.h"
#include "screens/video/video_file_rotate_in_options.h"
#include "screens/video/video_flip_rotate.h"
#include "screens/video/video_gif_maker.h"
#include "screens/video/video_gif_maker_in_options.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/accent_line_edit.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_page.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/numeric_text_field.h"
#include "widgets/output_widgets/audio_extractor_subtitle.h"
#include "widgets/output_widgets/change_speed_subtitle.h"
#include "widgets/output_widgets/flip_rotate_subtitle.h"
#include "widgets/output_widgets/gif_maker_subtitle.h"
#include "widgets/popup_menus/audio_format_popup.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"
#include "widgets/popup_menus/change_video_speed_pop_up.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/popup_menus/resolution_pop_up.h"
#include "widgets/text_label.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::spin;
using video_test::VideoTest;

class FourToolsPages : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    // The provider is built only after the fake ffmpeg is in place, so it never exists in these
    // tests without it.
    provider = makeProvider();
  }
  void TearDown() override {
    // Dropped before the base fixture is torn down, so the provider's destructor still runs in the
    // environment it was built in.
    provider.reset();
    VideoTest::TearDown();
  }
  // Creates the named number of files, clip0.mp4, clip1.mp4 and so on, and gives them to the
  // provider as the inputs of that screen. The returned list points to the same input objects the
  // provider holds, so an option set through it is seen by the page and the panels too.
  InputVideoList addInputs(const QString& screenId, int count) {
    provider->openScreen(screenId);
    InputVideoList list;
    for (int i = 0; i < count; ++i) {
      const QString path = folder("in") + QString("/clip%1.mp4").arg(i);
      QFile file(path);
      // The file stays empty, because what the tests know about the media comes from fakeInput.
      // The check is an EXPECT because the ASSERT macros only compile in functions that return
      // void.
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      list << fakeInput(path);
    }
    provider->inputVideos[screenId] = list;
    return list;
  }
  // Finds a child by object name afresh on every call, so a test does not hold on to a pointer
  // from before an edit that may have replaced the widget. Gives null when there is no such child.
  template <class T>
  static T* current(QWidget* page, const QString& name) {
    spin(1);
    return page->findChild<T*>(name);
  }
  // Finds a chip by its value instead of its position, and gives null when none matches.
  static MyChip* chip(QWidget* page, const QString& value) {
    spin(1);
    for (MyChip* chip : page->findChildren<MyChip*>()) {
      if (chip->value() == value) return chip;
    }
    return nullptr;
  }

  // Held by pointer so that SetUp can build it late and TearDown can drop it early.
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(FourToolsPages, SpeedChipsSetTheToolWideSpeedThatPanelsWithoutTheirOwnShow) {
  const InputVideoList inputs = addInputs("videoChangeSpeed", 2);
  PageHost<VideoChangeSpeed> host(*provider);
  EXPECT_EQ(host.page->page()->actionButton() != nullptr, true);
  ASSERT_NE(chip(host.page, "1x"), nullptr);
  // Nothing has been chosen yet, so the selected chip shows the tool's starting speed.
  EXPECT_TRUE(chip(host.page, "1x")->isSelected());
  QTest::mouseClick(chip(host.page, "2x"), Qt::LeftButton);
  EXPECT_EQ(*provider->tool<VideoChangeSpeedTasks>()->defaults.speed, "2x");
  EXPECT_TRUE(chip(host.page, "2x")->isSelected());

  // This file has no speed of its own, so its panel has to show the 2x just clicked on the page.
  VideoChangeSpeedInOptions panel(inputs[0], {}, nullptr, provider.get());
  auto* speed = panel.findChild<ChangeVideoSpeedPopUp*>("speedMenu");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->faceText(), "2x");
  // A choice in the panel belongs to this one file: the second input must still count as having no
  // speed option.
  speed->select(QString("0.25x"));
  EXPECT_EQ(inputs[0]->changeSpeedOptions.speed, "0.25x");
  EXPECT_TRUE(VideoChangeSpeed::hasSpeedOptions(*inputs[0]));
  EXPECT_FALSE(VideoChangeSpeed::hasSpeedOptions(*inputs[1]));
  // Clearing the options removes the speed but must leave the trim, which is why a start and an
  // end are set just before.
  inputs[0]->changeSpeedOptions.start = 1s;
  inputs[0]->changeSpeedOptions.end = 2s;
  inputs[0]->changeSpeedOptions.clearOptions();
  EXPECT_FALSE(VideoChangeSpeed::hasSpeedOptions(*inputs[0]));
  EXPECT_EQ(inputs[0]->changeSpeedOptions.start, std::chrono::microseconds(1s));
}

TEST_F(FourToolsPages, TrackColumnOnlyForSeveralStreamsAndAChosenTrackIsAnOption) {
  const InputVideoList inputs = addInputs("videoAudioExtractor", 2);
  // The first input keeps the single audio stream it was made with, so there is nothing to choose
  // from and no track menu is built.
  VideoAudioExtractorInOptions single(inputs[0], {}, nullptr, provider.get());
  EXPECT_EQ(single.findChild<AudioTracksPopUp*>("trackMenu"), nullptr);
  EXPECT_EQ(single.findChild<AudioFormatPopup*>("formatMenu")->faceText(), "MP3");

  MediaInformation& info = inputs[1]->mediaInformation;
  // The copy is taken before any tags are set, so the two streams end up alike except for their
  // language.
  AudioStream french = info.audioStreams[0];
  info.audioStreams[0].tags = Json{{"language", "eng"}};
  french.tags = Json{{"language", "fre"}};
  info.audioStreams[1] = french;
  VideoAudioExtractorInOptions panel(inputs[1], {}, nullptr, provider.get());
  auto* track = panel.findChild<AudioTracksPopUp*>("trackMenu");
  ASSERT_NE(track, nullptr);
  // Track 0 is shown without being chosen, and its label is the language tag in capitals.
  EXPECT_EQ(track->faceText(), "ENG");
  EXPECT_FALSE(VideoAudioExtractor::hasExtractorOptions(*inputs[1]));
  // Tracks count from 0, so this picks the second stream, the one tagged "fre". Only a track other
  // than 0 makes the file count as having options here.
  track->select(1);
  EXPECT_EQ(inputs[1]->audioExtractorOptions.trackNo, 1);
  EXPECT_TRUE(VideoAudioExtractor::hasExtractorOptions(*inputs[1]));
  inputs[1]->audioExtractorOptions.clearOptions();
  // A cleared track goes back to 0, the first stream, and not to an unset value.
  EXPECT_EQ(inputs[1]->audioExtractorOptions.trackNo, 0);

  PageHost<VideoAudioExtractor> host(*provider);
  auto* format = current<AudioFormatPopup>(host.page, "formatMenu");
  ASSERT_NE(format, nullptr);
  format->select(QString("dts"));
  EXPECT_EQ(*provider->tool<AudioExtractorTasks>()->defaults.format, "dts");
  // The menu is looked up again so that the text is read from the widget the page holds now.
  EXPECT_EQ(current<AudioFormatPopup>(host.page, "formatMenu")->faceText(), "DTS");
}

TEST_F(FourToolsPages, RotateLeftFromZeroReadsTwoSeventyAndAFilesFalseFlipShowsOff) {
  const InputVideoList inputs = addInputs("videoFlipRotate", 1);
  PageHost<VideoFlipRotate> host(*provider);
  auto* left = current<HoverIconButton>(host.page, "rotateLeft");
  ASSERT_NE(left, nullptr);
  // One quarter turn to the left of 0 would be -90, which is kept as 270.
  QTest::mouseClick(left, Qt::LeftButton);
  EXPECT_EQ(*provider->tool<FlipRotateTasks>()->defaults.rotation, 270);
  auto* group = current<QWidget>(host.page, "rotateGroup");
  ASSERT_NE(group, nullptr);
  // Gathers the texts of all labels in the group, so the test does not depend on where the angle
  // is drawn.
  QStringList labels;
  for (TextLabel* label : group->findChildren<TextLabel*>()) labels << label->label();
  EXPECT_TRUE(labels.contains("Rotate: 270°"));
  int rotation = 0;
  // Four quarter turns to the right have to come back to 0 and not arrive at 360.
  for (int i = 0; i < 4; ++i) rotation = FlipRotateControls::rotatedRight(rotation);
  EXPECT_EQ(rotation, 0);

  QTest::mouseClick(current<HoverIconButton>(host.page, "flipHorizontal"), Qt::LeftButton);
  EXPECT_EQ(*provider->tool<FlipRotateTasks>()->defaults.flipHorizontal, true);
  // A false set on the file differs from an unset value: the tool's flip is on by now, and the
  // file's false has to win over it.
  inputs[0]->videoFlipRotateOptions.flipHorizontal = false;
  VideoFileRotateInOptions panel(inputs[0], {}, nullptr, provider.get());
  auto* horizontal = panel.findChild<HoverIconButton*>("flipHorizontal");
  ASSERT_NE(horizontal, nullptr);
  EXPECT_NE(horizontal->currentFill(), QColor::fromRgba(kAccentColor));
  // The test does not show the panel, so the button is given a size by hand before mouseClick aims
  // at its centre.
  horizontal->resize(horizontal->sizeHint());
  QTest::mouseClick(horizontal, Qt::LeftButton);
  // The click turns the file's own value from false to true; it does not go back to being unset.
  EXPECT_EQ(inputs[0]->videoFlipRotateOptions.flipHorizontal, true);
  EXPECT_TRUE(VideoFlipRotate::hasFlipRotateOptions(*inputs[0]));
}

TEST_F(FourToolsPages, GifFrameRateFieldsKeepWhatAGifPlaysAndShowIt) {
  const InputVideoList inputs = addInputs("videoGifMaker", 1);
  PageHost<VideoGifMaker> host(*provider);
  auto* fps = current<NumericTextField>(host.page, "fpsField");
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->text(), "10");
  // Typed rates are held between 1 and 50: 0 becomes 1, 999 becomes 50, and 24 is kept. The field
  // has to show the kept number, not the typed one.
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"0", "1"}, {"999", "50"}, {"24", "24"}};
  for (const auto& c : cases) {
    // Return is what commits the text, and the field is looked up before each step in case the
    // last commit replaced it.
    current<NumericTextField>(host.page, "fpsField")->editor()->setText(c.typed);
    QTest::keyClick(current<NumericTextField>(host.page, "fpsField")->editor(), Qt::Key_Return);
    EXPECT_EQ(*provider->tool<GifMakerTasks>()->defaults.framerate, c.kept) << c.typed;
    EXPECT_EQ(current<NumericTextField>(host.page, "fpsField")->text(), c.kept) << c.typed;
  }

  *provider->tool<GifMakerTasks>()->defaults.framerate = "12";
  // The default was changed directly, so a panel built now has to pick up 12 for a file without
  // its own rate. The 15 typed next goes to the file and leaves that 12 alone.
  VideoGifMakerInOptions panel(inputs[0], {}, nullptr, provider.get());
  auto* own = panel.findChild<NumericTextField*>("fpsField");
  EXPECT_EQ(own->text(), "12");
  own->editor()->setText("15");
  QTest::keyClick(own->editor(), Qt::Key_Return);
  EXPECT_EQ(inputs[0]->gifMakerOptions.framerate, "15");
  EXPECT_EQ(*provider->tool<GifMakerTasks>()->defaults.framerate, "12");
  own->editor()->setText("120");
  QTest::keyClick(own->editor(), Qt::Key_Return);
  // The panel applies the same upper bound as the page, so 120 is stored as 50.
  EXPECT_EQ(inputs[0]->gifMakerOptions.framerate, "50");
  auto* size = panel.findChild<ResolutionPopUp*>("resolutionMenu");
  EXPECT_EQ(size->faceText(), "360p");
  size->select(QString("240p"));
  EXPECT_EQ(inputs[0]->gifMakerOptions.quality, "240p");
  // A preset from the menu is stored as the quality; the separate resolution option stays unset.
  EXPECT_FALSE(inputs[0]->gifMakerOptions.resolution.has_value());
}

// ---- Summaries ----

OutputFile record(TaskFrom from, const QString& duration = "60.000000") {
  // A one-minute MOV with a capital extension. The record carries no tool options yet, so each
  // test assigns the struct of its own tool before asking for texts.
  auto input = fakeInput("/in/Clip.MOV", true, "2500000", duration);
  return OutputFile(from, input->mediaInformation, input->path, OutputStatus::inQueue);
}

TEST(FourToolsSummaries, ChangeSpeedLengthsWhilePendingAndAfterSuccess) {
  OutputFile file = record(TaskFrom::videoChangeSpeed);
  file.changeSpeedOptions = ChangeSpeedOptions{};
  file.changeSpeedOptions->speed = "2x";
  // Passing true asks for the pending texts, where the new length is worked out: 60 seconds at 2x
  // gives 30.
  EXPECT_EQ(ChangeSpeedSubtitle::lengthTexts(file, true), QStringList({"01:00", "→", "00:30"}));
  EXPECT_EQ(ChangeSpeedSubtitle::sizeTexts(file, true), QStringList({"976.56 KB"}));
  EXPECT_TRUE(ChangeSpeedSubtitle::showsSecondLine(file, true));

  // The trim is applied before the speed: 10 to 30 is 20 seconds, which at half speed last 40.
  // With the trim, the pending record no longer shows its second line.
  file.changeSpeedOptions->speed = "0.5x";
  file.changeSpeedOptions->start = 10s;
  file.changeSpeedOptions->end = 30s;
  EXPECT_EQ(ChangeSpeedSubtitle::lengthTexts(file, true), QStringList({"00:20", "→", "00:40"}));
  EXPECT_FALSE(ChangeSpeedSubtitle::showsSecondLine(file, true));

  // After the run the right-hand length is the measured one. The output is given 41 seconds so
  // that it cannot be mistaken for the calculated 40.
  file.outputInfo = fakeInput("/o.mov", true, "1", "41.000000")->mediaInformation;
  EXPECT_EQ(ChangeSpeedSubtitle::lengthTexts(file, false), QStringList({"00:20", "→", "00:41"}));
  EXPECT_TRUE(ChangeSpeedSubtitle::showsSecondLine(file, false));
}

TEST(FourToolsSummaries, ExtractorFlipAndGifTexts) {
  OutputFile extracted = record(TaskFrom::audioExtractor);
  extracted.audioExtractorOptions = AudioExtractorOptions{};
  extracted.audioExtractorOptions->format = "alac";
  extracted.outputPath = "/o/Clip.m4a";
  // While pending the text names the chosen format. Afterwards it names the extension of the
  // written file, which for ALAC is M4A.
  EXPECT_EQ(AudioExtractorSubtitle::formatTexts(extracted, true), QStringList({"MOV", "→", "ALAC"}));
  EXPECT_EQ(AudioExtractorSubtitle::formatTexts(extracted, false), QStringList({"MOV", "→", "M4A"}));

  OutputFile turned = record(TaskFrom::videoFlipRotate);
  turned.videoFlipRotateOptions = VideoFlipRotateOptions{};
  // A rotation of 0 is set but turns nothing, so the list has to be empty.
  turned.videoFlipRotateOptions->rotation = 0;
  EXPECT_EQ(FlipRotateSubtitle::turnTexts(turned), QStringList()) << "no arrow to nothing";
  turned.videoFlipRotateOptions->flipVertical = true;
  EXPECT_EQ(FlipRotateSubtitle::turnTexts(turned), QStringList({"→"})) << "the mirror's glyph follows it";
  turned.videoFlipRotateOptions->rotation = 270;
  EXPECT_EQ(FlipRotateSubtitle::turnTexts(turned), QStringList({"→", "270°"}));

  OutputFile gif = record(TaskFrom::gifMaker);
  gif.gifMakerOptions = GifMakerOptions{};
  // A rate of "copy" adds no text, and a quality of "copy" shows the source's frame size instead
  // of a preset.
  gif.gifMakerOptions->framerate = "copy";
  gif.gifMakerOptions->quality = "copy";
  EXPECT_EQ(GifMakerSubtitle::texts(gif, true), QStringList({"MOV", "→", "GIF", "1920 x 1080"}));
  gif.gifMakerOptions->framerate = "10";
  gif.gifMakerOptions->quality = "360p";
  EXPECT_EQ(GifMakerSubtitle::texts(gif, true), QStringList({"MOV", "→", "GIF", "10 FPS", "360p"}));
}

}  // namespace
