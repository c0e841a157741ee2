/*
 * Turns a text style into a QFont and a line height in pixels.
 */
#include "widgets/text_style.h"

#include <QFontMetricsF>

QFont TextStyle::font() const {
  QFont f;
  // QFont needs a pixel size above 0, so 0.4 becomes 1.
  f.setPixelSize(std::max(1, qRound(fontSize)));
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

double TextStyle::lineHeight() const {
  if (height) return *height * fontSize;
  return QFontMetricsF(font()).height();
}
