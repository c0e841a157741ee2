/*
 * Sets up a TextLabel whose colour is a function of the colour set.
 */
#include "widgets/small_heading.h"

SmallHeading::SmallHeading(const QString& label, QMargins inset, double fontSize, QWidget* parent)
    : TextLabel(label, TextStyle{fontSize, 400, -0.2, std::nullopt},
                [](const Fh& set) { return withOpacity(set.text, 0.8); }, parent) {
  setInset(inset);
}
