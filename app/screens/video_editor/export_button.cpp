/*
 * Draws a fixed-size button and calls the given callback on a left click. The press handler
 * records the first half of a click; the release handler checks the second half and clears the
 * record.
 */
#include "screens/video_editor/export_button.h"

#include <utility>

#include <QMouseEvent>
#include <QPainter>

#include "theme.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace PlaygroundUi {

namespace {
const QString kLabel = QStringLiteral("Export");
TextStyle labelStyle() { return TextStyle{14, 400, -0.5, std::nullopt}; }
}  // namespace

ExportButton::ExportButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("exportButton"));
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize ExportButton::sizeHint() const { return QSize(80, 30); }

void ExportButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(SquircleClipper(30).getClip(size()), QColor::fromRgba(kAccentColor));
  p.setFont(labelStyle().font());
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, kLabel);
}

void ExportButton::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void ExportButton::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the button cancels the tap, as does a press that began with another button.
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the callback, so an event loop that the callback opens starts with no press
  // pending.
  _pressed = false;
  if (tap && _onTap) _onTap();
}

}  // namespace PlaygroundUi
