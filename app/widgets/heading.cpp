/*
 * Passes TextLabel a weight of 700 and a callback that picks the colour from the set.
 */
#include "widgets/heading.h"

Heading::Heading(const QString& label, QMargins inset, double fontSize, QWidget* parent)
    : TextLabel(label, TextStyle{fontSize, 700, -1.0, std::nullopt},
                [](const Fh& set) { return set.text; }, parent) {
  setInset(inset);
}
