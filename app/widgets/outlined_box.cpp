/*
 * Paints a rounded, outlined box, asking the theme for its colours on each paint.
 */
#include "widgets/outlined_box.h"

#include <QPainter>
#include <QPainterPath>

#include "providers/theme_provider.h"

void OutlinedBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  QPainterPath box;
  // Half the pen's width inwards, so the line is not cut off at the widget's edge.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(box, set.surface);
  p.setPen(QPen(set.border, 1));
  p.drawPath(box);
}
