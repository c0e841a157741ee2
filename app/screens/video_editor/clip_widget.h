#pragma once

#include <QRectF>
#include <QWidget>

#include "screens/video_editor/clip_drag.h"

class VideoEditorProvider;

namespace PlaygroundUi {

class AllClipWidgets;

// One clip on the playground timeline: a frame in the accent colour holding the clip body
// against its right edge, and on the current clip (when wider than 5 points) a start and an end
// handle that trim it. Pressing the body seeks there. During a handle drag only this box redraws;
// the frame shows beside the body only while the start is trimmed.
class ClipWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 55;
  static constexpr double kRadius = 12;

  ClipWidget(VideoEditorProvider& provider, AllClipWidgets* row, QWidget* parent = nullptr);

  // The box rebuilt for the clip at `index`: both widths follow the clip again, unless one of
  // this box's handles is being dragged (the drag keeps its own widths until it ends).
  void setClip(int index, double pixelsPerSecond, int clipCount, bool isSelected);
  // Puts the box with its frame's left edge at `left` in the row.
  void placeAt(double left);

  const ClipDrag::BoxState& state() const { return _state; }
  int clipCount() const { return _clipCount; }
  bool isSelected() const { return _isSelected; }
  bool showsHandles() const;
  bool isDragging() const { return _drag != Drag::none; }
  // In this widget's coordinates.
  QRectF frameRect() const;
  QRectF bodyRect() const;
  QRectF startHandleRect() const;
  QRectF endHandleRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum class Drag { none, start, end };

  void _seekAt(const QPointF& position);
  void _updateCursor(const QPointF& position);
  void _stepped();

  VideoEditorProvider& _provider;
  AllClipWidgets* _row;
  ClipDrag::BoxState _state;
  int _clipCount = 0;
  bool _isSelected = false;
  double _fraction = 0;  // the frame's left edge within the first whole pixel
  // A press on a handle: the drag begins with the first movement.
  Drag _pressed = Drag::none;
  Drag _drag = Drag::none;
  double _lastX = 0;
};

}  // namespace PlaygroundUi
