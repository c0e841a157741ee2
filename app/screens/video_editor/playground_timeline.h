#pragma once

#include <QList>
#include <QWidget>

class PositionMarker;
class QScrollArea;
class TimelineRuler;
class VideoEditorProvider;

namespace PlaygroundUi {

class AllClipWidgets;
class CurrentClipBar;
class TimelineModelBridge;

// The editor's bottom section: track panel, ruler, clips with handles, playhead and markers, and the current clip's
// start, length and end. It redraws when its rebuild key ("veTimeline") is pending in the editor state; the clip row
// when "veAllClips" is.
//
// Pointer rules of the track: a press anywhere seeks to the time under it, a horizontal drag
// on the empty track scrubs, Ctrl (or Meta) with the wheel zooms, the plain wheel scrolls
// sideways, and a trackpad pinch zooms about the view's left edge.
class Timeline : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTrackHeight = 160;
  static constexpr int kPanelWidth = 80;
  static constexpr int kClipRowTop = 56;

  explicit Timeline(VideoEditorProvider& provider, QWidget* parent = nullptr);

  QWidget* trackArea() const { return _trackArea; }
  QScrollArea* scrollArea() const { return _scroll; }
  QWidget* content() const { return _content; }
  TimelineRuler* ruler() const { return _ruler; }
  AllClipWidgets* clipRow() const { return _row; }
  CurrentClipBar* clipBar() const { return _bar; }
  PositionMarker* playheadLine() const { return _playhead; }
  const QList<PositionMarker*>& markerLines() const { return _markers; }

  // Brings axis, lines and bar up to date with the editor state (what "veTimeline" asks for).
  void refresh();
  // The clip row made anew from the clips, then refresh(): the section as built afresh (what a
  // rebuild of the whole page asks for, e.g. once a stored playground has loaded its clips).
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _onChanged();
  void _layoutTrack();
  void _syncMarkerLines();
  void _seekByTap(const QPointF& globalPosition);
  void _wheel(class QWheelEvent* event);

  VideoEditorProvider& _provider;
  TimelineModelBridge* _bridge;
  QWidget* _trackArea;
  TimelineRuler* _ruler;
  QScrollArea* _scroll;
  QWidget* _content;
  PositionMarker* _playhead;
  QList<PositionMarker*> _markers;
  AllClipWidgets* _row;
  CurrentClipBar* _bar;
  bool _refreshing = false;
  bool _scrubbing = false;
  double _lastX = 0;
  double _pinchScale = 1;
};

}  // namespace PlaygroundUi
