/*
 * Shows the format, and after success the size, of a cropped, flipped or rotated image through the
 * shared build. The edits label is added without an emptiness check, unlike in the converter and
 * the resizer.
 */
#include "widgets/output_widgets/image_crop_flip_rotate_subtitle.h"

#include "models/output_file.h"
#include "utils/helpers.h"
#include "widgets/output_widgets/image_subtitle_parts.h"
#include "widgets/subtitle_text.h"

using namespace ImageSubtitleParts;

QStringList ImageCropFlipRotateSubtitle::firstTexts(const OutputFile& f, bool pending) {
  if (pending) return {inputExtension(f)};
  // Without output info the extension comes from the output path and no size is given.
  if (!f.outputImageInfo) return {outputExtension(f)};
  return {outputExtension(f), formatBytes(outputSize(f))};
}

ImageCropFlipRotateSubtitle::ImageCropFlipRotateSubtitle(const OutputFile& f, bool pending, QWidget* parent)
    : QWidget(parent) {
  QList<QWidget*> second{new SubtitleText(editsText(f), false, this)};
  build(this, QStringLiteral("Image Crop / Flip / Rotate"), firstTexts(f, pending), second, f, pending);
}
