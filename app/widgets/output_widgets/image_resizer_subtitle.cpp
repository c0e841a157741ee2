/*
 * Describes a resize by pixel sizes: the expected one while the task is pending, the real one from
 * the output info afterwards. The expected size comes from the same helpers under
 * providers/tools/image that know the edits and the resize options, and the shared build draws the
 * rows.
 */
#include "widgets/output_widgets/image_resizer_subtitle.h"

#include "models/output_file.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/image/image_tool_frame.h"
#include "utils/helpers.h"
#include "widgets/output_widgets/image_subtitle_parts.h"
#include "widgets/subtitle_text.h"

using namespace ImageSubtitleParts;

namespace {

QString pixels(int width, int height) { return QStringLiteral("%1 x %2").arg(width).arg(height); }

}  // namespace

QStringList ImageResizerSubtitle::firstTexts(const OutputFile& f, bool pending) {
  const ImageInfoX in = f.inputImageInfo.value_or(ImageInfoX{});
  QStringList texts{pixels(in.width, in.height)};
  if (pending) {
    const ImageResizerOptions o = f.imageResizerOptions.value_or(ImageResizerOptions{});
    // True when exactly one of the two flags holds. Unset flags count as width only, so a record
    // without options is marked "~"; both on or both off gives an exact size without it.
    const bool one = o.useWidthOnly.value_or(true) != o.useHeightOnly.value_or(false);
    // The side that follows the ratio comes from the picture as its edits leave it.
    const QSize picture = f.imageEditorOptions
                              ? ImageToolFrame::editedSize(QSize(in.width, in.height), *f.imageEditorOptions)
                              : QSize(in.width, in.height);
    // The edits are applied first because a crop or a quarter turn changes the ratio the free side
    // is worked out from.
    const QSize made = ImageResizerTasks::expectedSize(picture, o);
    texts << inputExtension(f) << (one ? QStringLiteral("~") : QString()) + pixels(made.width(), made.height());
  } else if (f.outputImageInfo) {
    const ImageInfoX& out = *f.outputImageInfo;
    texts << QStringLiteral("→") << pixels(out.width, out.height) << formatBytes(out.size);
  }
  return texts;
}

ImageResizerSubtitle::ImageResizerSubtitle(const OutputFile& f, bool pending, QWidget* parent) : QWidget(parent) {
  QList<QWidget*> second;
  const QString edits = editsText(f);
  if (!edits.isEmpty()) second << new SubtitleText(edits, false, this);
  build(this, QStringLiteral("Image Resizer"), firstTexts(f, pending), second, f, pending);
}
