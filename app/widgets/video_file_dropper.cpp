/*
 * Paints a clickable area and runs the file picker from it. A left press arms the widget, and a
 * release inside it calls pick(), which keeps the busy flag set while the picker runs and then
 * passes the paths on. Being busy blocks further clicks and animates the scale that paintEvent()
 * reads, while hovering changes the colours and adds a background.
 */
#include "widgets/video_file_dropper.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include "providers/theme_provider.h"
#include "widgets/dashed_painter.h"
#include "widgets/file_picker.h"
#include "widgets/icons.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace {

constexpr int kHeight = 80;
constexpr double kIconSize = 30;
constexpr double kIconTextGap = 8;
constexpr Icon kDropIcon = Icon::material(0xE2C6);  // file upload

TextStyle textStyle() { return TextStyle{16, 400, 0, std::nullopt}; }

}  // namespace

VideoFileDropper::VideoFileDropper(OnPicked onPicked, QString text, QStringList allowedExtensions, QWidget* parent)
    : QWidget(parent),
      _onPicked(std::move(onPicked)),
      _text(std::move(text)),
      _allowedExtensions(std::move(allowedExtensions)),
      _scaleAnimation(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _scaleAnimation->setDuration(50);
  _scaleAnimation->setEasingCurve(QEasingCurve::InOutCubic);
  // Each animation step has to request a repaint, as the scale is applied nowhere but in
  // paintEvent().
  connect(_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _scale = value.toDouble();
    update();
  });
}

QSize VideoFileDropper::sizeHint() const {
  const double textWidth = QFontMetricsF(textStyle().font()).horizontalAdvance(_text);
  // The extra 80 leaves 40 on either side of the content: a text 100 wide asks for 30 + 8 + 100 +
  // 80 = 218.
  return QSize(static_cast<int>(kIconSize + kIconTextGap + textWidth) + 80, kHeight);
}

QSize VideoFileDropper::minimumSizeHint() const { return QSize(100, kHeight); }

QColor VideoFileDropper::contentColor() const {
  const Fh& set = ThemeProvider::of(this);
  if (_hovered) return withOpacity(set.text, 0.7);
  return set.isDark() ? withOpacity(set.secondaryText, 0.7) : set.secondaryText;
}

void VideoFileDropper::paintEvent(QPaintEvent*) {
  const Fh& set = ThemeProvider::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // Moving the centre to the origin before scaling, and back after it, makes the box shrink evenly
  // instead of towards its top left corner.
  p.translate(box.center());
  p.scale(_scale, _scale);
  p.translate(-box.center());
  if (_hovered) {
    QPainterPath fill;
    fill.addRoundedRect(box, 20, 20);
    p.fillPath(fill, set.surface);
  }
  const QColor color = contentColor();
  // Insetting by half of 1.5 keeps a stroke of that width, centred on the path, inside the widget.
  const QRectF outlineBox = box.adjusted(0.75, 0.75, -0.75, -0.75);
  const DashedPainter dashes(1.5, {3, 7}, color, 100, [outlineBox](QSizeF) {
    return SquircleBorder::getPath(RRect{outlineBox, BorderRadius::circular(100)});
  });
  dashes.paint(p, box.size());

  const QFont font = textStyle().font();
  const double textWidth = QFontMetricsF(font).horizontalAdvance(_text);
  const double contentWidth = kIconSize + kIconTextGap + textWidth;
  // Icon, gap and text are centred as one group: in a box 400 wide with a text of 100, the icon
  // starts at 200 - 69 = 131 and the text at 169.
  const double left = box.center().x() - contentWidth / 2;
  IconFont::paint(p, QRectF(left, box.center().y() - kIconSize / 2, kIconSize, kIconSize), kDropIcon, kIconSize,
                  color);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRectF(left + kIconSize + kIconTextGap, box.top(), textWidth + 1, box.height()),
             Qt::AlignLeft | Qt::AlignVCenter, _text);
}

void VideoFileDropper::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void VideoFileDropper::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void VideoFileDropper::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void VideoFileDropper::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the box cancels the click, and so does a press with another button in
  // between, since it clears the flag.
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (click && !_busy) pick();
}

void VideoFileDropper::setBusy(bool busy) {
  _busy = busy;
  _scaleAnimation->stop();
  // Starting from the current scale lets a change in mid-animation continue without a jump.
  _scaleAnimation->setStartValue(_scale);
  _scaleAnimation->setEndValue(busy ? 0.98 : 1.0);
  _scaleAnimation->start();
}

void VideoFileDropper::pick() {
  // The widget may be destroyed while the picker is open; the guard turns null then, and no member
  // may be touched.
  QPointer<VideoFileDropper> self(this);
  setBusy(true);
  const std::optional<QStringList> picked = pickFiles(this, _allowedExtensions);
  if (!self) return;
  setBusy(false);
  if (!picked || !_onPicked) return;
  // Calls a copy, because the callback may replace `_onPicked` or delete this widget while it
  // runs.
  const OnPicked onPicked = _onPicked;
  onPicked(*picked);
}
