/*
 * Lays out one input's conversion options: folder and format side by side, the delete switch
 * below. Each control takes its first value from valueOf, writes through setter and is registered
 * with bind for later updates.
 */
#include "screens/image/image_converter_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/image_format_popup.h"

ImageConverterInOptions::ImageConverterInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged,
                                                 QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(image), &InputImage::converterOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageConverterInOptions"));
  // Runs from this constructor's body, when the buildFor override can already be reached through a
  // virtual call.
  buildOnce();
}

void ImageConverterInOptions::buildFor(ImageConverterTasks&) {
  using O = ImageConverterOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QHBoxLayout* first = panelRow(20);
  // The value, the setter and the binding must name the same field, or the control would show one
  // option and write another.
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Location:"), folder));
  auto* format = new ImageFormatPopup(valueOf(&O::formatConvertTo), setter(&O::formatConvertTo));
  bind(format, &O::formatConvertTo);
  format->setObjectName(QStringLiteral("formatMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Format:"), format));
  first->addStretch(1);
  column->addLayout(first);
  auto* remove = new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // The width hint becomes the minimum so that a narrow panel cannot squeeze the switch; it is
  // read once, after the switch is built.
  remove->setMinimumWidth(remove->sizeHint().width());
  column->addWidget(remove, 0, Qt::AlignLeft);
}
