/*
 * Keeps one ClipWidget per clip of the provider, placed left to right. rebuild matches the number
 * of boxes to the clips, hands each box its clip again and then lays out the row; layoutBoxes
 * alone is enough when only widths changed.
 */
#include "screens/video_editor/all_clip_widgets.h"

#include <cmath>

#include "providers/video_editor_provider.h"
#include "screens/video_editor/clip_widget.h"

namespace PlaygroundUi {

AllClipWidgets::AllClipWidgets(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(int(ClipWidget::kHeight));
  rebuild();
}

void AllClipWidgets::rebuild() {
  const int count = _provider.clipsManager.size();
  // Boxes are kept and given their clip again; only the count changes what exists.
  while (_boxes.size() > count) {
    // deleteLater keeps a box alive if rebuild is running inside one of its own event handlers.
    ClipWidget* box = _boxes.takeLast();
    box->hide();
    box->deleteLater();
  }
  while (_boxes.size() < count) {
    auto* box = new ClipWidget(_provider, this, this);
    box->show();
    _boxes.append(box);
  }
  for (int i = 0; i < count; ++i) {
    _boxes[i]->setClip(i, _provider.pixelsPerSecond, count, i == _provider.currentIndex);
  }
  layoutBoxes();
}

void AllClipWidgets::layoutBoxes() {
  double left = 0;
  for (ClipWidget* box : _boxes) {
    box->placeAt(left);
    left += box->state().outerWidth;
  }
  // Rounded up so the last box keeps its fraction of a pixel: 100.2 gives 101.
  const int width = std::max(1, int(std::ceil(left)));
  if (this->width() != width) resize(width, height());
}

double AllClipWidgets::contentX(const QWidget* box, const QPointF& position) const {
  const QPointF inRow = QPointF(box->mapTo(this, QPoint(0, 0))) + position;
  return inRow.x() + x();
}

}  // namespace PlaygroundUi
