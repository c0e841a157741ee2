/*
 * Adds a tile for each fact of the chosen side and records the same text in `_lines`, in the same
 * order.
 */
#include "widgets/image_file_info.h"

#include <QVBoxLayout>

#include "models/output_file.h"
#include "widgets/capital_case.h"
#include "widgets/output_info_tile.h"

ImageFileInfo::ImageFileInfo(const OutputFile& outputFile, bool isOutput, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  const std::optional<ImageInfoX>& info = isOutput ? outputFile.outputImageInfo : outputFile.inputImageInfo;
  if (!info) return;
  for (const auto& [label, value] : info->info()) {
    const QString shown = capitalCase(label);
    // Created without a parent: addWidget hands the tile to this widget, which then deletes it.
    layout->addWidget(new OutputInfoTile(shown, value.toString()));
    _lines << shown + QStringLiteral(": ") + value.toString();
  }
}
