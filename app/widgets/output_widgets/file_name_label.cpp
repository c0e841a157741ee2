/*
 * Draws a text over a limited number of lines and shortens the last one with an ellipsis if the
 * rest does not fit. linesFor does the breaking; heightForWidth and paintEvent both call it, so
 * the reported height matches the drawn lines as long as width and font are the same. Nothing is
 * cached, so each call lays the text out anew.
 */
#include "widgets/output_widgets/file_name_label.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "providers/theme_provider.h"

// At least one line is allowed, since linesFor compares against _maxLines - 1 to find the last
// one.
FileNameLabel::FileNameLabel(QString text, TextStyle style, int maxLines, QWidget* parent)
    : QWidget(parent), _text(std::move(text)), _style(style), _maxLines(std::max(1, maxLines)) {
  setFont(_style.font());
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag layouts would not ask heightForWidth, and a narrower label would not get the
  // height for its extra lines.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QStringList FileNameLabel::linesFor(int width) const {
  QStringList lines;
  if (width <= 0 || _text.isEmpty()) return lines;
  QTextLayout layout(_text, font());
  QTextOption option;
  // Breaks between words where possible, but also inside a long word, as file names often have no
  // spaces.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int consumed = 0;
  while (lines.size() < _maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == _maxLines - 1) {
      // The last allowed line takes the rest, cut with an ellipsis.
      const QString rest = _text.mid(consumed);
      // With two lines allowed, the second gets everything after the first line's characters;
      // elidedText returns it unchanged if it fits.
      lines << QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width);
      consumed = static_cast<int>(_text.size());
      break;
    }
    lines << _text.mid(line.textStart(), line.textLength());
    consumed = line.textStart() + line.textLength();
  }
  layout.endLayout();
  return lines;
}

QSize FileNameLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(_text)));
  // The preferred width is the text on one line, capped at 400; a longer text gets the height it
  // needs when wrapped at 400.
  return QSize(std::min(width, 400), heightForWidth(std::min(width, 400)));
}

QSize FileNameLabel::minimumSizeHint() const {
  return QSize(0, static_cast<int>(std::ceil(_style.lineHeight())));
}

int FileNameLabel::heightForWidth(int width) const {
  // An empty text or a width of 0 gives no lines, yet the height of one is still reserved.
  const int lines = std::max<int>(1, static_cast<int>(linesFor(width).size()));
  return static_cast<int>(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

void FileNameLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(ThemeProvider::of(this).text);
  const QFontMetricsF metrics(font());
  // drawText takes the baseline, so the first line starts one ascent below the top edge.
  double y = metrics.ascent();
  for (const QString& line : linesFor(width())) {
    p.drawText(QPointF(0, y), line.trimmed());
    y += metrics.lineSpacing();
  }
}
