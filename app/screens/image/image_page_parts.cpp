/*
 * Makes the quality field, labelled check box and plain text that image pages and panels put into
 * their layouts, returned without a parent for the caller's layout to adopt.
 */
#include "screens/image/image_page_parts.h"

#include <QHBoxLayout>

#include "providers/theme_provider.h"
#include "utils/option_bounds.h"
#include "widgets/numeric_text_field.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace ImagePageParts {

QWidget* qualityField(int value, std::function<void(int)> onChanged, int width, int height) {
  auto* field = new NumericTextField(value, std::move(onChanged), QStringLiteral("80"));
  field->setObjectName(QStringLiteral("qualityField"));
  field->setRange(OptionBounds::kQuality);
  field->setBoxSize(QSize(width, height));
  return field;
}

QWidget* checkbox(bool value, std::function<void(bool)> onChanged, int box, const QString& label) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // `onChanged` is called without a test, so it must not be empty.
  auto* check = new SquircleCheckbox(value, [onChanged = std::move(onChanged)](std::optional<bool> checked) {
    onChanged(checked.value_or(false));
  });
  // The name is the same whatever `label` says; ImageResizer therefore finds its padding box by
  // type.
  check->setObjectName(QStringLiteral("preserveMetadata"));
  check->setFixedSize(box, box);
  layout->addWidget(check);
  // Boxes of 24 and up get 14-point text, smaller ones 12.
  layout->addWidget(text(label, box >= 24 ? 14 : 12));
  row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return row;
}

QWidget* text(const QString& text, double size) {
  return new TextLabel(text, TextStyle{size, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
}

}  // namespace ImagePageParts
