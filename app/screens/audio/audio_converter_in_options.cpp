/*
 * Builds the option panel of one audio input and writes the choices into that input's own options.
 * Most controls use a plain setter for their field; format and sample rate have methods of their
 * own, because the formats differ in the rates they offer. Each control is also bound to its
 * field, so it follows changes made after the panel was built.
 */
#include "screens/audio/audio_converter_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "providers/tools/audio/audio_encoder_rules.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/audio_bitrate_popup.h"
#include "widgets/popup_menus/audio_format_popup.h"
#include "widgets/popup_menus/audio_sample_rate_popup.h"

AudioConverterInOptions::AudioConverterInOptions(std::shared_ptr<InputAudio> audio, std::function<void()> onChanged,
                                                 QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(audio), &InputAudio::converterOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("audioConverterInOptions"));
  buildOnce();
}

void AudioConverterInOptions::buildFor(AudioConverterTasks&) {
  using O = AudioConverterOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  QHBoxLayout* first = panelRow(14);
  // Goes through setFormat rather than a plain setter, since a new format may also need another
  // rate.
  auto* format = new AudioFormatPopup(
      valueOf(&O::formatConvertTo), [this](const QString& v) { setFormat(v); }, true);
  bind(format, &O::formatConvertTo);
  format->setObjectName(QStringLiteral("formatMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Format:"), format, 100));
  auto* bitrate = new AudioBitratePopup(valueOf(&O::biterate), setter(&O::biterate), true, false);
  bind(bitrate, &O::biterate);
  bitrate->setObjectName(QStringLiteral("bitrateMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Bitrate:"), bitrate, 100));
  // The first list comes from the format in force for this file, its own or the tool-wide one; the
  // format binding below renews it.
  auto* sampleRate = new AudioSampleRatePopup(
      valueOf(&O::sampleRate), [this](const QString& v) { setSampleRate(v); }, true, false,
      AudioEncoderRules::sampleRateKeys(valueOf(&O::formatConvertTo)));
  bind(sampleRate, &O::sampleRate);
  // Each format offers the rates its encoder writes.
  bind(sampleRate, &O::formatConvertTo, [](AudioSampleRatePopup* shown, const QString& chosen) {
    shown->offer(AudioEncoderRules::sampleRateKeys(chosen));
  });
  sampleRate->setObjectName(QStringLiteral("sampleRateMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Sample Rate:"), sampleRate));
  first->addStretch(1);
  column->addLayout(first);

  QHBoxLayout* second = panelRow(20);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  second->addWidget(labelledColumn(QStringLiteral("Location:"), folder));
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Keeps a narrow panel from squeezing the switch below its preferred width.
  remove->setMinimumWidth(remove->sizeHint().width());
  // The switch has no label above it as the folder menu has, so it is set at the bottom to stand
  // level with the menu.
  second->addWidget(remove, 0, Qt::AlignBottom);
  second->addStretch(1);
  column->addLayout(second);
}

// Writes the file's own format, then checks the rate in force, which may be the file's own or the
// tool-wide one.
void AudioConverterInOptions::setFormat(const QString& format) {
  using O = AudioConverterOptions;
  own().formatConvertTo = format;
  const QString rate = valueOf(&O::sampleRate);
  const QString kept = AudioEncoderRules::offeredSampleRateKey(format, rate);
  // Stored only if the rate has to change. If the tool-wide rate suits the new format, the file
  // keeps following it; if not, the file gets a rate of its own, which stays even when the format
  // is later changed back.
  if (kept != rate) own().sampleRate = kept;
  // Called once, after both fields are written, so the format and its rate are announced together.
  changed();
}

// Checks the key against the format in force for this file, so a tool-wide format limits the rate
// just as the file's own would.
void AudioConverterInOptions::setSampleRate(const QString& key) {
  set(&AudioConverterOptions::sampleRate,
      AudioEncoderRules::offeredSampleRateKey(valueOf(&AudioConverterOptions::formatConvertTo), key));
}
