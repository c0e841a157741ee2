/*
 * Builds the conversion page: container chips on one row, resolution and codec menus on the next.
 * Resolution and codec write their defaults through generic setters, but a container choice goes
 * through chooseFormat(), because it changes two fields at once. The bindings then carry both
 * fields to the controls, and the codec menu listens to the container as well as to its own value.
 */
#include "screens/video/video_converter.h"

#include <QHBoxLayout>

#include "screens/video/video_converter_in_options.h"
#include "screens/video/wrap_layout.h"
#include "utils/value_tables.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/popup_menus/resolution_pop_up.h"

VideoConverter::VideoConverter(QWidget* parent) : VideoConverter(TaskProvider::of(parent), parent) {}

VideoConverter::VideoConverter(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::converterOptions) {
  setObjectName(QStringLiteral("videoConverterPage"));
  rebuild();
}

void VideoConverter::chooseFormat(const QString& format) {
  VideoConverterTasks* state = tasks();
  const VideoFormatEntry* row = videoFormatValues().find(format);
  // Leaves before any write when there is no tool state, the format is not in the table or it is
  // already current. The last case matters for the codec: clicking the selected chip again must
  // not replace a codec the user picked by hand.
  if (!state || !row || *state->defaults.formatConvertTo == format) return;
  *state->defaults.formatConvertTo = format;
  *state->defaults.videoCodec = row->defaultCodec;
  // Notifies after both writes, so listeners never see the new container paired with the old
  // codec.
  notifyTool();
}

bool VideoConverter::hasConverterOptions(const InputVideo& input) {
  const ConverterOptions& o = input.converterOptions;
  // Presence is what counts: a delete flag explicitly set to false still makes this true.
  return o.deleteOriginalFile || o.formatConvertTo || o.videoCodec || o.outputPath || o.quality;
}

void VideoConverter::clearConverterOptions(InputVideo& input) { input.converterOptions.clearOptions(); }

QWidget* VideoConverter::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoConverterInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoConverter::buildOptionRows() {
  using O = ConverterOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* formats = optionRow(&layout);
  formats->setObjectName(QStringLiteral("formatRow"));
  layout->addWidget(optionLabel(QStringLiteral("Format:")), 0, Qt::AlignTop);
  auto* wrap = addChipBox(layout, QStringLiteral("formatChips"));
  for (const auto& [key, row] : videoFormatValues()) {
    // The "copy" entry gets no chip on this page.
    if (row.value == QLatin1String("copy")) continue;
    // Lower-cased because this value is compared with the stored format and handed to
    // chooseFormat() as the lookup key; an entry valued "MP4" would act as "mp4".
    const QString value = row.value.toLower();
    auto* chip = new MyChip(
        row.name, value, defaultOf(&O::formatConvertTo) == value,
        [this](const QString& chosen) { chooseFormat(chosen); }, 100);
    bindDefault(chip, &O::formatConvertTo,
                [](MyChip* shown, const QString& format) { shown->setSelected(shown->value() == format); });
    wrap->addWidget(chip);
  }

  // Points layout at the new row, so the widgets added from here on go there; formats still holds
  // the first row.
  QWidget* menus = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Resolution:")));
  auto* resolution = new ResolutionPopUp(defaultOf(&O::quality), defaultSetter(&O::quality), false);
  bindDefault(resolution, &O::quality);
  resolution->setObjectName(QStringLiteral("resolutionMenu"));
  layout->addWidget(resolution);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Video Codec:")));
  auto* codec =
      new CodecPopUp(defaultOf(&O::videoCodec), defaultOf(&O::formatConvertTo), defaultSetter(&O::videoCodec), false);
  bindDefault(codec, &O::videoCodec);
  // A second binding on the same menu, needed because a new container changes the menu's codec
  // choices.
  bindDefault(codec, &O::formatConvertTo, [](CodecPopUp* shown, const QString& format) { shown->setFormat(format); });
  codec->setObjectName(QStringLiteral("codecMenu"));
  layout->addWidget(codec);
  return {formats, menus};
}
