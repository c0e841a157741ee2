/*
 * Draws a selectable chip whose background fades between the surface and accent colours. A click
 * only reports the chip's value; the owner must call setSelected to change the state, which starts
 * the fade. Each animation step stores the fill amount and asks for a repaint, and painting mixes
 * the colours from that amount.
 */
#include "widgets/popup_menus/my_chip.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "providers/theme_provider.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace {

constexpr double kRadius = 8;
constexpr int kFillMs = 200;
const TextStyle kNameStyle{13, 400, 0, std::nullopt};

// Blends each channel linearly, alpha included: from 0.2 to 0.6 at t = 0.5 gives 0.4.
QColor mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                          static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

}  // namespace

MyChip::MyChip(const QString& name, const QString& value, bool selected, std::function<void(const QString&)> onSelected,
               double width, QWidget* parent)
    : QWidget(parent),
      _name(name),
      _value(value),
      _selected(selected),
      _onSelected(std::move(onSelected)),
      _width(width),
      _fill(selected ? 1.0 : 0.0),
      _animation(new QVariantAnimation(this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFont(kNameStyle.font());
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _animation->setDuration(kFillMs);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _fill = v.toDouble();
    update();
  });
}

void MyChip::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  _animation->stop();
  // The fade starts from the fill reached so far, so a change reversed at 0.4 runs from 0.4 back
  // to 0 without a jump.
  _animation->setStartValue(_fill);
  _animation->setEndValue(selected ? 1.0 : 0.0);
  _animation->start();
}

void MyChip::click() {
  // A selected chip reports nothing, so clicking it cannot clear the selection.
  if (_selected) return;
  if (_onSelected) _onSelected(_value);
}

QSize MyChip::sizeHint() const {
  // The line height plus 5 above and 5 below, matching the text inset used in painting.
  const double height = kNameStyle.lineHeight() + 2 * 5;
  return QSize(static_cast<int>(std::ceil(_width)), static_cast<int>(std::ceil(height)));
}

QColor MyChip::fillColor() const {
  const Fh& set = ThemeProvider::of(this);
  return mix(set.surface, QColor::fromRgba(kAccentColor), _fill);
}

void MyChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box(rect());
  const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(kRadius));
  p.fillPath(shape.getOuterPath(box), fillColor());
  shape.paint(p, box);
  p.setFont(font());
  // The text colour follows the state at once, while the background is still fading.
  p.setPen(_selected ? QColor(Qt::white) : set.text);
  const QRectF inner = box.adjusted(10, 5, -10, -5);
  // The width is fixed by the caller, so a longer name is cut with an ellipsis at the end.
  const QString shown = QFontMetricsF(font()).elidedText(_name, Qt::ElideRight, inner.width());
  p.drawText(inner, Qt::AlignCenter, shown);
}

void MyChip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressed = true;
}

void MyChip::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs both press and release of the left button, with the release inside the chip;
  // dragging out cancels it.
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // The flag is cleared before the callback runs, so no member is touched after it.
  _pressed = false;
  if (tap) click();
}
