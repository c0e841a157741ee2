/*
 * Shows the current clip's crop as a box over the preview and writes each edit back. ResizableBox
 * handles the dragging and reports rectangles, which PlaygroundRects stores in the clip; refresh
 * goes the other way and places the box from the stored crop. It runs at construction, on resize
 * and when the provider's changed signal comes with this area's key pending.
 */
#include "screens/video_editor/crop_area.h"

#include <QMouseEvent>
#include <QPainter>

#include "providers/video_editor_provider.h"
#include "screens/video_editor/outer_painter.h"
#include "screens/video_editor/playground_rects.h"
#include "theme.h"

namespace PlaygroundUi {

CropArea::CropArea(VideoEditorProvider& provider, QWidget* parent) : ResizableBox(parent), _provider(provider) {
  setObjectName(QStringLiteral("cropArea"));
  setOnChanged([this](QRectF r) { PlaygroundRects::writeCrop(_provider, r); });
  connect(&_provider, &VideoEditorProvider::changed, this, &CropArea::onChanged);
  refresh();
}

void CropArea::onChanged() {
  if (_provider.shouldRebuild(QStringLiteral("veCropArea"))) refresh();
}

void CropArea::refresh() {
  const ClipModel* clip = nullptr;
  if (!_provider.clipsManager.isEmpty() && _provider.currentIndex >= 0 &&
      _provider.currentIndex < _provider.clipsManager.size()) {
    // The pointer is only used within this call, so a later change to the clip list cannot leave
    // it dangling.
    clip = &_provider.clipsManager.at(_provider.currentIndex);
  }
  _showsBox = clip && clip->cropSize.has_value();
  setKeepRatio(_provider.lockAspectRatio);
  // The bounds are the widget's area now, even before a hidden widget gets its resize event.
  geometryRules().setBounds(QRectF(QPointF(0, 0), QSizeF(size())));
  // Without a crop size the box keeps its last rectangle, but painting and presses both check
  // _showsBox first.
  if (_showsBox) setBox(PlaygroundRects::getRects(*clip, _provider).crop);
  update();
}

void CropArea::resizeEvent(QResizeEvent* event) {
  ResizableBox::resizeEvent(event);
  // The bounds changed: the box is placed from the stored crop again.
  refresh();
}

void CropArea::mousePressEvent(QMouseEvent* event) {
  if (!_showsBox) {
    // Ignoring the press lets Qt offer it to the parent widget.
    event->ignore();
    return;
  }
  ResizableBox::mousePressEvent(event);
}

void CropArea::paintEvent(QPaintEvent*) {
  if (!_showsBox) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = box();
  OuterPainter(QRectF(rect()), r).paint(p);
  const double half = kBorderWidth / 2;
  p.setPen(QPen(QColor::fromRgba(kAccentColor), kBorderWidth));
  p.setBrush(Qt::NoBrush);
  // Half the border is 1.5, so a box of 100 by 60 is stroked along 97 by 57 and the line's outer
  // edge meets the box.
  p.drawRect(r.adjusted(half, half, -half, -half));
  paintCornerMarks(p, r);
}

}  // namespace PlaygroundUi
