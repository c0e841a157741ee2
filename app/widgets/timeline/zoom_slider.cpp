/*
 * Ties a slider to a timeline's zoom in both directions: a drag goes to the model as scaleStart
 * and then scaleUpdate, and each model change comes back through refresh.
 */
#include "widgets/timeline/zoom_slider.h"

#include "widgets/timeline/timeline_model.h"

ZoomSlider::ZoomSlider(TimelineModel* model, QWidget* parent)
    : ThinSlider(model ? model->lowerBound() : Timeline::kPlaygroundLowerBound, Timeline::kMaxZoom,
                 model ? model->config().zoomSliderDivisions : 0, Style{}, parent),
      _model(model) {
  setFixedSize(100, 20);
  connect(this, &ThinSlider::dragStarted, this, [this] {
    if (_model) _model->scaleStart();
  });
  connect(this, &ThinSlider::valueChangedByUser, this, [this](double value) {
    if (_model) _model->scaleUpdate(value, false);
  });
  if (model) connect(model, &TimelineModel::changed, this, &ZoomSlider::refresh);
  refresh();
}

void ZoomSlider::refresh() {
  // Null once the model is gone; the slider then keeps its last state.
  if (!_model) return;
  setRange(_model->lowerBound(), Timeline::kMaxZoom);
  setValue(_model->pixelsPerSecond());
}
