#pragma once

#include <QPointer>

#include "widgets/timeline/thin_slider.h"

class TimelineModel;

// The zoom slider of a timeline editor: 100 wide, from the editor's lower bound to 100; its drag
// start begins a zoom and each change sets the zoom directly.
class ZoomSlider : public ThinSlider {
  Q_OBJECT

 public:
  explicit ZoomSlider(TimelineModel* model, QWidget* parent = nullptr);

  // Reads the bounds and the zoom again (the bound follows the media's length).
  void refresh();

 private:
  QPointer<TimelineModel> _model;
};
