/*
 * Supplies the converter's parts of the shared tool page: the option rows, the panel for one input
 * and the test for a file's own options. The rows edit the tool-wide defaults, and their widgets
 * are bound to those defaults so that they follow later changes. Format and sample rate go through
 * the two choose methods, which keep the rate among those offered for the format.
 */
#include "screens/audio/audio_converter.h"

#include <QHBoxLayout>

#include "providers/tools/audio/audio_encoder_rules.h"
#include "screens/audio/audio_converter_in_options.h"
#include "screens/video/wrap_layout.h"
#include "utils/value_tables.h"
#include "widgets/popup_menus/audio_bitrate_popup.h"
#include "widgets/popup_menus/audio_sample_rate_popup.h"
#include "widgets/popup_menus/my_chip.h"

AudioConverter::AudioConverter(QWidget* parent) : AudioConverter(TaskProvider::of(parent), parent) {}

AudioConverter::AudioConverter(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputAudio::converterOptions) {
  setObjectName(QStringLiteral("audioConverterPage"));
  // The base part is complete here, so virtual calls reach this class's overrides; from a base
  // constructor they would not.
  rebuild();
}

void AudioConverter::chooseFormat(const QString& format) {
  AudioConverterTasks* state = tasks();
  // Choosing the current format again changes nothing and sends no notice. The tool-wide format
  // and rate are dereferenced without a check, so both must always hold a value.
  if (!state || *state->defaults.formatConvertTo == format) return;
  state->defaults.formatConvertTo = format;
  // Format and rate are both written before the single notice, so listeners do not see the new
  // format paired with a rate it does not offer.
  state->defaults.sampleRate = AudioEncoderRules::offeredSampleRateKey(format, *state->defaults.sampleRate);
  notifyTool();
}

void AudioConverter::chooseSampleRate(const QString& key) {
  AudioConverterTasks* state = tasks();
  if (!state) return;
  setDefault(&AudioConverterOptions::sampleRate,
             AudioEncoderRules::offeredSampleRateKey(*state->defaults.formatConvertTo, key));
}

// One set field is enough. The five tested are those the file's panel edits, so an option added
// there has to be added here as well.
bool AudioConverter::hasConverterOptions(const InputAudio& input) {
  const AudioConverterOptions& o = input.converterOptions;
  return o.formatConvertTo || o.outputPath || o.biterate || o.sampleRate || o.deleteOriginalFile;
}

// The panel is made without a parent, so it is handed the page's provider.
QWidget* AudioConverter::buildPanel(const std::shared_ptr<InputAudio>& input) {
  return new AudioConverterInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> AudioConverter::buildOptionRows() {
  using O = AudioConverterOptions;
  // Shared by both rows: each optionRow call points it at the new row's layout, so the first row
  // must be filled before the second is made.
  QHBoxLayout* layout = nullptr;
  QWidget* formats = optionRow(&layout);
  formats->setObjectName(QStringLiteral("formatRow"));
  layout->addWidget(optionLabel(QStringLiteral("Format:")), 0, Qt::AlignTop);
  auto* wrap = addChipBox(layout, QStringLiteral("formatChips"));
  const QString current = defaultOf(&O::formatConvertTo);
  for (const auto& [key, row] : audioFormatValues()) {
    // The lower-case key is the stored value and the upper-case one only the label. The comparison
    // is case-sensitive, so a format stored in another case would select no chip.
    const QString value = key.toLower();
    auto* chip = new MyChip(
        key.toUpper(), value, current == value, [this](const QString& chosen) { chooseFormat(chosen); }, 100);
    // The selection follows the stored format, so choosing one chip also clears the chip chosen
    // before.
    bindDefault(chip, &O::formatConvertTo,
                [](MyChip* shown, const QString& format) { shown->setSelected(shown->value() == format); });
    wrap->addWidget(chip);
  }

  QWidget* rates = optionRow(&layout);
  rates->setObjectName(QStringLiteral("rateRow"));
  layout->addWidget(optionLabel(QStringLiteral("Bitrate:")));
  auto* bitrate = new AudioBitratePopup(defaultOf(&O::biterate), defaultSetter(&O::biterate), false, false);
  bindDefault(bitrate, &O::biterate);
  bitrate->setObjectName(QStringLiteral("bitrateMenu"));
  layout->addWidget(bitrate);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Sample Rate:")));
  // Unlike the bit rate, which is stored as picked, the rate goes through chooseSampleRate to be
  // checked against the format.
  auto* sampleRate = new AudioSampleRatePopup(
      defaultOf(&O::sampleRate), [this](const QString& key) { chooseSampleRate(key); }, false, false,
      AudioEncoderRules::sampleRateKeys(defaultOf(&O::formatConvertTo)));
  bindDefault(sampleRate, &O::sampleRate);
  // A second binding on the same menu: the one above follows the chosen rate, this one replaces
  // the list of rates when the format changes.
  bindDefault(sampleRate, &O::formatConvertTo, [](AudioSampleRatePopup* shown, const QString& format) {
    shown->offer(AudioEncoderRules::sampleRateKeys(format));
  });
  sampleRate->setObjectName(QStringLiteral("sampleRateMenu"));
  layout->addWidget(sampleRate);
  return {formats, rates};
}
