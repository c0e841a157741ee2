/*
 * Builds the compression page, whose single row of menus edits the tool-wide quality and
 * container. Settings for one input live in its compressorOptions record, edited through the panel
 * from buildPanel(); the static helpers test and clear that record.
 */
#include "screens/video/video_compressor.h"

#include <QHBoxLayout>

#include "screens/video/video_compressor_in_options.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/compress_pop_up.h"

VideoCompressor::VideoCompressor(QWidget* parent) : VideoCompressor(TaskProvider::of(parent), parent) {}

VideoCompressor::VideoCompressor(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::compressorOptions) {
  setObjectName(QStringLiteral("videoCompressorPage"));
  rebuild();
}

bool VideoCompressor::hasCompressorOptions(const InputVideo& input) {
  const CompressorOptions& o = input.compressorOptions;
  // percentage counts as an option too, although the menus on this page write only crf and
  // formatConvertTo.
  return o.deleteOriginalFile || o.formatConvertTo || o.crf || o.outputPath || o.percentage;
}

// Touches only the compressor's record; the options the same input holds for other tools stay as
// they are.
void VideoCompressor::clearCompressorOptions(InputVideo& input) { input.compressorOptions.clearOptions(); }

QWidget* VideoCompressor::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoCompressorInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoCompressor::buildOptionRows() {
  using O = CompressorOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* menus = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Video quality:")));
  auto* quality = new CompressPopUp(defaultOf(&O::crf), defaultSetter(&O::crf), false);
  bindDefault(quality, &O::crf);
  quality->setObjectName(QStringLiteral("qualityMenu"));
  layout->addWidget(quality);
  // The stretch between the two menus pushes the format caption and menu to the right edge.
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Video Format:")));
  // The per-input panel passes the same "flv" list, so change both together to keep the two menus
  // alike.
  auto* format = new ChangeFormatPopup(defaultOf(&O::formatConvertTo), defaultSetter(&O::formatConvertTo), false, true,
                                       {QStringLiteral("flv")});
  bindDefault(format, &O::formatConvertTo);
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);
  return {menus};
}
