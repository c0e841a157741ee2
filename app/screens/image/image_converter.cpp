/*
 * Offers the table of image formats as a wrapping row of chips that set the default target format.
 * Each chip writes its own key and compares the current default with that key to decide whether it
 * is selected, so the chips need not know one another.
 */
#include "screens/image/image_converter.h"

#include <QHBoxLayout>

#include "screens/image/image_converter_in_options.h"
#include "screens/video/wrap_layout.h"
#include "utils/value_tables.h"
#include "widgets/popup_menus/my_chip.h"

ImageConverter::ImageConverter(QWidget* parent) : ImageConverter(TaskProvider::of(parent), parent) {}

ImageConverter::ImageConverter(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputImage::converterOptions) {
  setObjectName(QStringLiteral("imageConverterPage"));
  rebuild();
}

bool ImageConverter::hasConverterOptions(const InputImage& input) {
  const ImageConverterOptions& o = input.converterOptions;
  return o.outputPath || o.formatConvertTo || o.deleteOriginalFile;
}

QWidget* ImageConverter::buildPanel(const std::shared_ptr<InputImage>& input) {
  return new ImageConverterInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> ImageConverter::buildOptionRows() {
  QHBoxLayout* layout = nullptr;
  QWidget* formats = optionRow(&layout);
  formats->setObjectName(QStringLiteral("formatRow"));
  // Top alignment keeps the label beside the first line of chips when they wrap onto several.
  layout->addWidget(optionLabel(QStringLiteral("Image Format:")), 0, Qt::AlignTop);
  auto* wrap = addChipBox(layout, QStringLiteral("formatChips"));
  // Used only for the chips' first state; later changes arrive through the binding below.
  const QString current = defaultOf(&ImageConverterOptions::formatConvertTo);
  for (const auto& [key, row] : imageFormats()) {
    // The label is upper case but the stored value stays the key: a key "png" would read "PNG" and
    // be saved as "png".
    auto* chip =
        new MyChip(key.toUpper(), key, current == key, defaultSetter(&ImageConverterOptions::formatConvertTo), 120);
    bindDefault(chip, &ImageConverterOptions::formatConvertTo,
                [](MyChip* shown, const QString& format) { shown->setSelected(shown->value() == format); });
    wrap->addWidget(chip);
  }
  return {formats};
}
