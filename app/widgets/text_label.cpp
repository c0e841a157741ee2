/*
 * Draws one text in the font of its style, in a colour it asks for at each paint. Setters that can
 * alter the wanted size call updateGeometry(), so that layouts ask for the hints again. The size
 * hints and the painting share the widget's font, the inset and the wrap flag.
 */
#include "widgets/text_label.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "providers/theme_provider.h"

TextLabel::TextLabel(QString label, TextStyle style, ColorOf color, QWidget* parent)
    : QWidget(parent), _label(std::move(label)), _style(style), _color(std::move(color)) {
  setFont(_style.font());
  // An unwrapped label is one line high whatever its width, so its height is fixed until
  // setWordWrap() loosens it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLabel::setLabel(const QString& label) {
  if (_label == label) return;
  _label = label;
  updateGeometry();
  update();
}

void TextLabel::setStyle(const TextStyle& style) {
  _style = style;
  setFont(_style.font());
  updateGeometry();
  update();
}

void TextLabel::setColor(ColorOf color) {
  _color = std::move(color);
  update();
}

// The function must hold a target, since calling an empty std::function throws.
QColor TextLabel::color() const { return _color(ThemeProvider::of(this)); }

void TextLabel::setInset(QMargins inset) {
  _inset = inset;
  updateGeometry();
}

void TextLabel::setWordWrap(bool wrap) {
  _wordWrap = wrap;
  setSizePolicy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  updateGeometry();
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
  _alignment = alignment;
  update();
}

void TextLabel::setMaximumTextWidth(int width) {
  _maximumTextWidth = width;
  updateGeometry();
}

QSize TextLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  // The cap applies to the text alone and the inset comes on top: a text 120.3 wide asks for 121,
  // or 100 under a cap of 100, and insets of 4 on both sides make that 108.
  const int width = std::min(_maximumTextWidth, static_cast<int>(std::ceil(metrics.horizontalAdvance(_label))));
  const int height = static_cast<int>(std::ceil(_style.lineHeight()));
  return QSize(width + _inset.left() + _inset.right(), height + _inset.top() + _inset.bottom());
}

QSize TextLabel::minimumSizeHint() const {
  if (_wordWrap) return QSize(0, sizeHint().height());
  // A single line may be squeezed to 20 pixels, inset included, or to its full width if that is
  // less.
  return QSize(std::min(sizeHint().width(), 20), sizeHint().height());
}

int TextLabel::heightForWidth(int width) const {
  if (!_wordWrap) return sizeHint().height();
  const QFontMetricsF metrics(font());
  // The great height leaves only the width as a limit, so the bounds tell how tall the wrapped
  // text becomes. The inset narrows the text first and is added to the height afterwards.
  const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width - _inset.left() - _inset.right(), 1e6),
                                             Qt::TextWordWrap, _label);
  return static_cast<int>(std::ceil(bounds.height())) + _inset.top() + _inset.bottom();
}

void TextLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(color());
  const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(_inset));
  if (_wordWrap) {
    p.drawText(area, int(_alignment) | Qt::TextWordWrap | Qt::TextDontClip, _label);
    return;
  }
  // Text that fits comes back unchanged; the label itself keeps the full string.
  const QString shown = QFontMetricsF(font()).elidedText(_label, Qt::ElideRight, area.width());
  p.drawText(area, int(_alignment) | Qt::TextDontClip, shown);
}
