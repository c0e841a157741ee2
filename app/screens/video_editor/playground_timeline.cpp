/*
 * Lays out the timeline section and keeps it in step with the editor state in both directions.
 * State changes arrive through _onChanged, which rebuilds the clip row, refreshes the rest, or
 * both, depending on the pending keys. Input on the track arrives through eventFilter, which turns
 * presses, moves, wheel turns and pinches into calls on the provider or scroll bar moves. The
 * provider owns position, zoom, offset and markers; the widgets read them directly or through the
 * bridge's model. _refreshing marks scroll bar changes caused by refresh itself, so that they are
 * not treated as the user's scrolling.
 */
#include "screens/video_editor/playground_timeline.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/current_clip_bar.h"
#include "screens/video_editor/timeline_model_bridge.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/icons.h"
#include "widgets/timeline/position_marker.h"
#include "widgets/timeline/timeline_math.h"
#include "widgets/timeline/timeline_model.h"
#include "widgets/timeline/timeline_ruler.h"
#include "widgets/timeline/timeline_scroll.h"
#include "widgets/timeline/timeline_wheel.h"

namespace PlaygroundUi {

namespace {

// Rebuild keys shared with the editor state: _onChanged asks for the timeline and clip keys, while
// the button bar's key is only sent out, when the wheel changes the zoom.
const QString kTimeline = QStringLiteral("veTimeline");
const QString kButtonBar = QStringLiteral("veButtonBar");
const QString kAllClips = QStringLiteral("veAllClips");

// The panel left of the track: the track's icon over the background, a line on its right.
class TrackPanel : public QWidget {
 public:
  explicit TrackPanel(QWidget* parent = nullptr) : QWidget(parent) { setFixedWidth(Timeline::kPanelWidth); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const Fh& set = ThemeProvider::of(this);
    p.fillRect(rect(), set.background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(set.border, 0.6));
    // A pen 0.6 wide centred 0.3 from the edge covers exactly the last 0.6, so none of the line is
    // cut off.
    p.drawLine(QPointF(width() - 0.3, 0), QPointF(width() - 0.3, height()));
    IconFont::paint(p, QRectF(0, 0, width(), height()), Icon::code(58316), 20, set.secondaryText);
  }
};

}  // namespace

Timeline::Timeline(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {
  setObjectName(QStringLiteral("playgroundTimeline"));
  setFixedHeight(kTrackHeight + CurrentClipBar::kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The bridge comes first because the ruler, the playhead and the marker lines are all built on
  // its model.
  _bridge = new TimelineModelBridge(provider, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* track = new QWidget(this);
  track->setFixedHeight(kTrackHeight);
  auto* row = new QHBoxLayout(track);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new TrackPanel(track));
  _trackArea = new QWidget(track);
  _trackArea->setObjectName(QStringLiteral("playgroundTrackArea"));
  row->addWidget(_trackArea, 1);
  column->addWidget(track);
  _bar = new CurrentClipBar(provider, this);
  column->addWidget(_bar);

  // The ruler does not scroll: it is drawn from the offset, under the scrolling content.
  _ruler = new TimelineRuler(_bridge->model(), _trackArea);
  _scroll = new QScrollArea(_trackArea);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content keeps the size that refresh() gives it, and that width sets the scroll bar's
  // range.
  _scroll->setWidgetResizable(false);
  // The page's shortcuts keep the keyboard: pressing the track does not take it.
  _scroll->setFocusPolicy(Qt::NoFocus);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("playgroundTrackContent"));
  _scroll->setWidget(_content);
  // All three layers must let the background through, or they would hide the ruler lying beneath
  // them.
  for (QWidget* w : {static_cast<QWidget*>(_scroll), _scroll->viewport(), _content}) {
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_TranslucentBackground);
  }
  _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

  // Bottom layer up: the strip (the content itself), the playhead, the markers, the clips.
  _playhead = new PositionMarker(_bridge->model(), std::nullopt, _content);
  _row = new AllClipWidgets(provider, _content);
  _row->move(0, kClipRowTop);

  QScrollBar* bar = _scroll->horizontalScrollBar();
  _bridge->model()->setScroll(new ScrollBarTimelineScroll(bar, this));
  connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
    // A scroll that the state itself asked for is only written back.
    if (_refreshing) {
      _provider.timelineOffset = value;
    } else {
      _provider.setTimelineOffset(value);
    }
  });

  // The filters go on once the scroll area and content exist, since eventFilter compares against
  // both. The track area has no layout of its own, so its resize event is what places the ruler
  // and the scroll area.
  _trackArea->installEventFilter(this);
  _scroll->viewport()->installEventFilter(this);
  _content->installEventFilter(this);
  connect(&provider, &VideoEditorProvider::changed, this, &Timeline::_onChanged);
  refresh();
}

void Timeline::_onChanged() {
  const bool rebuildRow = _provider.shouldRebuild(kAllClips);
  const bool refreshSection = _provider.shouldRebuild(kTimeline);
  if (rebuildRow) _row->rebuild();
  // A rebuilt row needs the refresh as well, because refresh() is what moves it to the drag offset
  // and raises it above the lines.
  if (rebuildRow || refreshSection) refresh();
}

void Timeline::rebuild() {
  _row->rebuild();
  refresh();
}

void Timeline::_layoutTrack() {
  const int width = _trackArea->width();
  _ruler->setGeometry(0, 0, width, TimelineRuler::kHeight);
  _scroll->setGeometry(0, 0, width, kTrackHeight);
  // With the scroll area on top, presses and wheel turns over the ruler also reach the filtered
  // viewport or content.
  _scroll->raise();
  // Read after setGeometry, since the viewport takes its width from the scroll area.
  _provider.timelineViewportWidth = _scroll->viewport()->width();
}

void Timeline::refresh() {
  // Resizing the content or moving the bar reports a scroll, which asks for another refresh.
  if (_refreshing) return;
  _refreshing = true;
  // The model must be current before the playhead and marker lines are placed, because they read
  // it.
  _bridge->sync();
  // Rounded up so that the last fraction of a pixel can be reached, and at least 1 wide when there
  // is nothing to show.
  const QSize contentSize(std::max(1, int(std::ceil(_provider.getWidth()))), kTrackHeight);
  if (_content->size() != contentSize) _content->resize(contentSize);
  QScrollBar* bar = _scroll->horizontalScrollBar();
  const int offset = int(std::lround(_provider.timelineOffset));
  // This has to follow the resize: the bar limits values to its range, so an offset valid for the
  // new width could be cut to the old maximum.
  if (bar->value() != offset) bar->setValue(offset);
  // Takes back what the bar accepted: an offset of 900 with a maximum of 700 leaves 700 in the
  // state.
  _provider.timelineOffset = bar->value();
  _playhead->placeAt();
  _syncMarkerLines();
  _row->move(int(std::lround(_provider.dragOffset)), kClipRowTop);
  // Marker lines were raised just before, so the clips have to be raised after them to stay in
  // front.
  _row->raise();
  _ruler->update();
  _bar->refresh();
  _refreshing = false;
}

void Timeline::_syncMarkerLines() {
  const std::set<::Timeline::Duration>& markers = _provider.markers;
  bool same = int(markers.size()) == _markers.size();
  // Lines are created in the set's order, so list and set can be compared index by index; equal
  // sizes keep the index in range. A single differing time replaces all the lines.
  if (same) {
    int i = 0;
    for (const ::Timeline::Duration time : markers) {
      if (_markers[i++]->markerTime() != time) {
        same = false;
        break;
      }
    }
  }
  if (!same) {
    // A line may be removing itself through its own button: it goes once its event is done.
    for (PositionMarker* line : _markers) {
      line->hide();
      line->deleteLater();
    }
    _markers.clear();
    for (const ::Timeline::Duration time : markers) {
      auto* line = new PositionMarker(_bridge->model(), time, _content);
      // A child added to a parent that is already visible stays hidden until it is shown.
      line->show();
      _markers.append(line);
    }
  }
  for (PositionMarker* line : _markers) {
    line->placeAt();
    line->raise();
  }
}

void Timeline::_seekByTap(const QPointF& globalPosition) {
  // The event may come from the viewport or the content, so the position is brought into the track
  // area, which does not scroll. The scroll offset is then passed separately.
  const double x = _trackArea->mapFromGlobal(globalPosition).x();
  const double offset = _scroll->horizontalScrollBar()->value();
  QCoro::Task<void> seeking = _provider.seek(::Timeline::tapTime(x, offset, _provider.pixelsPerSecond));
  // The seek is not awaited, so the notification goes out without waiting for it to finish.
  runUnawaited(std::move(seeking));
  _provider.notify({kTimeline});
}

void Timeline::_wheel(QWheelEvent* event) {
  const double delta = TimelineWheel::scrollDelta(*event);
  // Accepted before the checks, so a turn without a usable delta is consumed too.
  event->accept();
  if (!std::isfinite(delta) || delta == 0) return;
  if (TimelineWheel::isZoomModifier(*event)) {
    // The offset stays; the clips, ruler and lines follow the new zoom together.
    _provider.pixelsPerSecond =
        ::Timeline::wheelZoom(_provider.pixelsPerSecond, delta, ::Timeline::kPlaygroundLowerBound);
    _provider.notify({kTimeline, kButtonBar, kAllClips});
  } else {
    QScrollBar* bar = _scroll->horizontalScrollBar();
    // The bar limits the value to its range, and its valueChanged handler passes the new offset to
    // the provider.
    bar->setValue(int(std::lround(bar->value() + delta)));
  }
}

bool Timeline::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _trackArea) {
    if (event->type() == QEvent::Resize) _layoutTrack();
    return false;
  }
  if (watched != _scroll->viewport() && watched != _content) return false;
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == _scroll->viewport()) _provider.timelineViewportWidth = _scroll->viewport()->width();
      return false;
    case QEvent::Wheel:
      _wheel(static_cast<QWheelEvent*>(event));
      return true;
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(event);
      if (gesture->gestureType() == Qt::BeginNativeGesture) {
        _pinchScale = 1;
        _provider.scaleStart();
      } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        // Each gesture event carries only its own change, while scaleUpdate gets the product since
        // the pinch began: two steps of 0.1 give 1.1, then 1.21.
        _pinchScale *= 1 + gesture->value();
        _provider.scaleUpdate(_pinchScale);
      }
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      _scrubbing = true;
      // Kept in global coordinates, because positions inside the content would shift if it
      // scrolled during the drag.
      _lastX = mouse->globalPosition().x();
      _seekByTap(mouse->globalPosition());
      return true;
    }
    case QEvent::MouseMove: {
      if (!_scrubbing) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const double dx = mouse->globalPosition().x() - _lastX;
      _lastX = mouse->globalPosition().x();
      if (dx == 0) return true;
      // Scrubbing stops at the start; past the end the state keeps the last clip's end.
      const ::Timeline::Duration time = std::max(
          ::Timeline::Duration(0), ::Timeline::dragTime(_provider.currentPosition, dx, _provider.pixelsPerSecond));
      QCoro::Task<void> seeking = _provider.seek(time);
      runUnawaited(std::move(seeking));
      _provider.notify({kTimeline});
      return true;
    }
    case QEvent::MouseButtonRelease:
      _scrubbing = false;
      // Not consumed, so the widget still receives its release.
      return false;
    default:
      return false;
  }
}

}  // namespace PlaygroundUi
