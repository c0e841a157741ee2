/*
 * Builds the capitalised list of applied edits from the optional fields of an editor record; the
 * image variant passes on its own record.
 */
#include "widgets/get_edit_info.h"

#include <QStringList>

#include "models/input_image.h"

QString getEditInfo(const InputImage& image) { return getImageEditSubtitle(image.editorOptions); }

QString getImageEditSubtitle(const ImageEditorOptions& options) {
  if (!options.flipX.has_value()) return {};
  // An unset flip or angle counts as none, and flips on both axes still give a single "Flip".
  const bool flipped = options.flipX.value_or(false) || options.flipY.value_or(false);
  const bool rotated = options.rotateAngle.value_or(0) != 0;
  QString text;
  if (options.cropWidth.has_value() || flipped || rotated) text = QStringLiteral("Applied: ");
  QStringList applied;
  if (options.cropX.has_value()) applied << QStringLiteral("Crop");
  if (flipped) applied << QStringLiteral("Flip");
  if (rotated) applied << QStringLiteral("Rotate");
  text += applied.join(QStringLiteral(", "));
  return text.toUpper();
}
