/*
 * Chooses between a given style, which makes fontSize irrelevant, and a default one, then sets up
 * the label.
 */
#include "widgets/sub_title_text.h"

SubTitleText::SubTitleText(const QString& label, QMargins inset, double fontSize,
                           std::optional<TextStyle> style, QWidget* parent)
    : TextLabel(label, style.value_or(TextStyle{fontSize, 500, -0.2, std::nullopt}),
                [](const Fh& set) { return withOpacity(set.text, 0.7); }, parent) {
  setInset(inset);
}
