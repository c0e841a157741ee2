/*
 * Wraps a back button in a rounded background: the layout's margins leave room around the button,
 * and painting fills the whole widget.
 */
#include "screens/viewers/close_pill.h"

#include <QHBoxLayout>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/my_back_button.h"

ClosePill::ClosePill(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
  _button = new MyBackButton(QStringLiteral("Close"), std::move(onClose), this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 6, 14, 6);
  row->addWidget(_button);
  // Sizes the pill at once, so an owner can place it by its width.
  adjustSize();
}

void ClosePill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ThemeProvider::of(this).window);
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}
