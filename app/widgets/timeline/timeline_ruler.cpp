/*
 * Paints the ruler strip by handing the model's zoom and scroll offset to RulerPainter. It keeps
 * no copy of either, so a repaint on the model's signal is enough to follow a zoom or scroll.
 */
#include "widgets/timeline/timeline_ruler.h"

#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/timeline/ruler_painter.h"
#include "widgets/timeline/timeline_model.h"

TimelineRuler::TimelineRuler(TimelineModel* model, QWidget* parent) : QWidget(parent), _model(model) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // update() has several overloads; qOverload<> picks the one without arguments, to match the
  // signal.
  if (model) connect(model, &TimelineModel::changed, this, qOverload<>(&QWidget::update));
}

QSize TimelineRuler::sizeHint() const { return QSize(window() ? window()->width() : 810, kHeight); }

void TimelineRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Fh& set = ThemeProvider::of(this);
  p.fillRect(rect(), set.background);
  // The background is already filled, so without a model a plain strip remains.
  if (!_model) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // As wide as the window, not the content.
  const double width = window() ? window()->width() : this->width();
  RulerPainter::paint(p, set,
                      {_model->pixelsPerSecond(), _model->scroll()->offset(), width, _model->config().labelTop});
}
