#pragma once

#include <QList>
#include <QWidget>

class VideoEditorProvider;

namespace PlaygroundUi {

class ClipWidget;

// The playground's clips side by side in list order, each box as wide as its frame, so clip i
// begins where the clips before it end. It is rebuilt (every box's widths recomputed) when
// "veAllClips" is pending; a box whose handle moves asks for the row to be laid out again.
class AllClipWidgets : public QWidget {
  Q_OBJECT

 public:
  explicit AllClipWidgets(VideoEditorProvider& provider, QWidget* parent = nullptr);

  void rebuild();
  // Places the boxes after their frames' widths (a box's width changed during a drag).
  void layoutBoxes();
  const QList<ClipWidget*>& boxes() const { return _boxes; }
  // A point of a box in the coordinates of the row's parent (the timeline's content).
  double contentX(const QWidget* box, const QPointF& position) const;

 private:
  VideoEditorProvider& _provider;
  QList<ClipWidget*> _boxes;
};

}  // namespace PlaygroundUi
