/*
 * Builds the sample-rate and waveform-mode menus and compares what they show with the tables and
 * encoder rules behind them. The first two tests construct the menus directly. The last one
 * reaches the sample-rate menu through its object name inside the converter page, the merger page
 * and a per-file panel, after a format has been chosen. Both routes read the rows through the same
 * helper, so lists are compared by value and order.
 */
#include <memory>

#include <QStringList>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "screens/audio/audio_converter.h"
#include "screens/audio/audio_converter_in_options.h"
#include "screens/audio/audio_merger.h"
#include "utils/value_tables.h"
#include "video/page_host.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/audio_sample_rate_popup.h"
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"

namespace {

using audio_test::AudioTest;
using audio_test::fakeInput;
using audio_test::spin;

QStringList valuesOf(AudioSampleRatePopup& menu) {
  QStringList values;
  // The entries built here belong to the caller, so each is deleted once its value has been copied
  // out as text.
  for (MyPopupMenuEntry* entry : menu.buildEntries()) {
    values << entry->value().toString();
    delete entry;
  }
  return values;
}

// The values the sample-rate menu under `scope` offers now (the rebuilt one, once the old has gone).
QStringList offeredRates(QWidget* scope) {
  // findChild returns the first match, so pending events run first; otherwise a replaced menu
  // still awaiting deletion could be read.
  spin(0);
  auto* menu = scope->findChild<AudioSampleRatePopup*>(QStringLiteral("sampleRateMenu"));
  // A missing menu yields a one-item list that fails the comparison with a readable message
  // instead of dereferencing null.
  return menu ? valuesOf(*menu) : QStringList{QStringLiteral("no menu")};
}

TEST(AudioSampleRatePopup, ListsOnlyTheOfferedKeysInTableOrder) {
  AudioSampleRatePopup all("copy", nullptr, false);
  // The keys are given out of order on purpose: 48000, copy, 22050 must come back as copy, 22050,
  // 48000.
  AudioSampleRatePopup some("48000", nullptr, false, false, {"48000", "copy", "22050"});
  EXPECT_EQ(valuesOf(all).size(), 9);
  EXPECT_EQ(some.faceText(), "48 kHz");
  EXPECT_EQ(valuesOf(some), QStringList({"copy", "22050", "48000"}));
}

TEST(AudioWaveformModePopUp, TheFaceNamesTheModeAsItsMenuRowDoes) {
  const struct {
    const char* value;
    const char* face;
  } modes[] = {{"point", "Point"}, {"cline", "Cline"}, {"line", "Line"}, {"p2p", "P2P"}};
  for (const auto& mode : modes) {
    AudioWaveformModePopUp menu(mode.value, nullptr, false);
    EXPECT_EQ(menu.faceText(), mode.face) << mode.value;
    // For "p2p" the face is "P2P", so the table's title must begin with "P2P Mode".
    EXPECT_TRUE(waveModes().find(mode.value)->title.startsWith(menu.faceText() + " Mode")) << mode.value;
  }
}

// Each page and the per-file panel offer "copy" and only the rates the chosen format's encoder
// writes, following a change of format.
TEST_F(AudioTest, SampleRatePickersFollowTheChosenFormat) {
  auto provider = makeProvider();
  ASSERT_EQ(AudioEncoderRules::sampleRateKeys("opus"), QStringList({"copy", "48000"}));
  // Nine is the size of the unrestricted list, so a shorter mp3 list shows that filtering takes
  // place.
  ASSERT_LT(AudioEncoderRules::sampleRateKeys("mp3").size(), 9);
  {
    provider->openScreen("audioConverter");
    PageHost<AudioConverter> host(*provider);
    host.page->chooseFormat("opus");
    EXPECT_EQ(offeredRates(host.page), QStringList({"copy", "48000"}));
    host.page->chooseFormat("mp3");
    EXPECT_EQ(offeredRates(host.page), AudioEncoderRules::sampleRateKeys("mp3"));
    host.page->chooseFormat("flac");
    EXPECT_EQ(offeredRates(host.page), AudioEncoderRules::sampleRateKeys("flac"));
  }
  {
    provider->openScreen("audioMerger");
    PageHost<AudioMerger> host(*provider);
    host.page->chooseFormat("opus");
    EXPECT_EQ(offeredRates(host.page), QStringList({"copy", "48000"}));
  }
  // A file of its own format: its panel offers that format's rates.
  provider->tool<AudioConverterTasks>()->defaults.formatConvertTo = "flac";
  auto input = fakeInput("/music/a.mp3");
  input->converterOptions.formatConvertTo = "opus";
  AudioConverterInOptions panel(input, {}, nullptr, provider.get());
  EXPECT_EQ(offeredRates(&panel), QStringList({"copy", "48000"}));
}

}  // namespace
