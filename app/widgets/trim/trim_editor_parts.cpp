/*
 * Builds the widgets of a trim editor around one TrimProviderBase, which holds the times and the
 * zoom. Clicks, drags, keys and typed text are turned into provider calls; no widget alters a time
 * itself. The result comes back when BottomBar::refresh and Timeline::refresh read the provider
 * again; nothing here subscribes to its changes, so they have to be called after one. Inside the
 * timeline a press on TrimArea edits the range, while one on the content around it seeks. Clip bar
 * and range turn times into pixels with the same pixelsPerSecond, which keeps them aligned.
 */
#include "widgets/trim/trim_editor_parts.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "utils/trim_times.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"
#include "widgets/my_back_button.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"
#include "widgets/timeline/position_marker.h"
#include "widgets/timeline/timeline_ruler.h"
#include "widgets/timeline/timeline_scroll.h"
#include "widgets/timeline/timeline_wheel.h"
#include "widgets/trim/trim_provider_base.h"

namespace TrimParts {

using DurationExtension::fmt;

namespace {

constexpr double kHandleWidth = 12;

// The bar that stands for the whole clip: the accent at 40 % with a thin border.
class ClipBar : public QWidget {
 public:
  // Lets presses through to the content beneath, so a click on the bar still seeks.
  explicit ClipBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeProvider::of(this).surface, 1));
    p.setBrush(withOpacity(QColor::fromRgba(kAccentColor), 0.4));
    // The half-pixel inset centres the 1-pixel border on whole pixels; drawn on the widget's edge,
    // half of it would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }
};

void drawGrip(QPainter& p, const QRectF& handle) {
  p.fillRect(QRectF(handle.center().x() - 1, handle.center().y() - 10, 2, 20), Qt::white);
}

}  // namespace

ColorBox::ColorBox(ThemedColor color, QWidget* parent, double lineAbove, double lineBelow)
    : QWidget(parent), _color(std::move(color)), _lineAbove(lineAbove), _lineBelow(lineBelow) {}

void ColorBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Fh& set = ThemeProvider::of(this);
  p.fillRect(rect(), _color.resolve(set));
  if (_lineAbove > 0) p.fillRect(QRectF(0, 0, width(), _lineAbove), set.border);
  if (_lineBelow > 0) p.fillRect(QRectF(0, height() - _lineBelow, width(), _lineBelow), set.border);
}

FocusHolder::FocusHolder(std::function<bool(int, bool)> onKey, QWidget* parent)
    : QWidget(parent), _onKey(std::move(onKey)) {
  setObjectName(QStringLiteral("trimFocusHolder"));
  setFixedSize(1, 1);
  setFocusPolicy(Qt::StrongFocus);
}

// A key the callback declines, or any key when there is no callback, goes to QWidget, which
// ignores it so that the parent gets its turn.
void FocusHolder::keyPressEvent(QKeyEvent* event) {
  if (!_onKey || !_onKey(event->key(), event->isAutoRepeat())) QWidget::keyPressEvent(event);
}

bool FocusHolder::event(QEvent* event) {
  // Tab and the arrows would otherwise move the focus away from the keys.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Space) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

DoneButton::DoneButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("trimDone"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize DoneButton::sizeHint() const { return QSize(70, 30); }

void DoneButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(SquircleClipper(30).getClip(size()), QColor::fromRgba(kAccentColor));
  QFont font = p.font();
  font.setPixelSize(14);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Done"));
}

void DoneButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

Header::Header(const QString& title, std::function<void()> onClose, std::function<void()> onDone, QWidget* parent)
    : ColorBox([](const Fh& set) { return set.background; }, parent) {
  setObjectName(QStringLiteral("trimHeader"));
  setFixedHeight(70);
  auto* close = new MyBackButton(QStringLiteral("Close"), std::move(onClose), this);
  close->setObjectName(QStringLiteral("trimClose"));
  auto* label = new TextLabel(title, TextStyle{18, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; }, this);
  label->setObjectName(QStringLiteral("trimTitle"));
  label->setAlignment(Qt::AlignCenter);
  _done = new DoneButton(std::move(onDone), this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 0, 20, 8);
  row->addWidget(close, 0, Qt::AlignBottom | Qt::AlignLeft);
  row->addWidget(label, 1, Qt::AlignBottom);
  row->addWidget(_done, 0, Qt::AlignBottom | Qt::AlignRight);
}

void Header::setDoneVisible(bool visible) {
  // Keeps its room, so the title stays centred.
  auto policy = _done->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  _done->setSizePolicy(policy);
  _done->setVisible(visible);
}

TimeReadout::TimeReadout(TrimProviderBase* provider, QWidget* parent) : QWidget(parent), _provider(provider) {
  setObjectName(QStringLiteral("trimTimeReadout"));
  setFixedSize(150, 20);
}

QString TimeReadout::text() const {
  if (!_provider) return QString();
  return fmt(_provider->position()) + QStringLiteral(" / ") + fmt(_provider->fileDuration());
}

void TimeReadout::paintEvent(QPaintEvent*) {
  if (!_provider) return;
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const Fh& set = ThemeProvider::of(this);
  QFont font = p.font();
  font.setPixelSize(14);
  p.setFont(font);
  const QString position = fmt(_provider->position());
  const QString rest = QStringLiteral(" / ") + fmt(_provider->fileDuration());
  // Measured with the very font set on the painter: this width is where the second piece begins,
  // and another font would leave a gap or an overlap.
  const double positionWidth = QFontMetricsF(font).horizontalAdvance(position);
  p.setPen(set.text);
  p.drawText(QRectF(0, 0, positionWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, position);
  p.setPen(set.secondaryText);
  p.drawText(QRectF(positionWidth, 0, width() - positionWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, rest);
}

BottomBar::BottomBar(TrimProviderBase* provider, QWidget* parent)
    : ColorBox([](const Fh& set) { return set.background; }, parent, 1, 0), _provider(provider) {
  setObjectName(QStringLiteral("trimBottomBar"));
  setFixedHeight(56);
  // The provider must exist during construction; the other methods check for it before each use.
  const TrimTimes::Shown shown = TrimTimes::shown(provider->start(), provider->end());
  // The keys go back to the page only when the focus left both fields: taking them while the
  // other field is being focused would pull the focus from under the click or the Tab.
  auto handBack = [this](bool hasFocus) {
    const QWidget* now = QApplication::focusWidget();
    if (!hasFocus && _provider && !(now && isAncestorOf(now))) _provider->focus();
  };
  // The callbacks look the member up when they run instead of capturing its value, because it is
  // assigned only once the field has been built.
  _startField = new DurationTextField(
      shown.start, [this](const QString&) { commitIfTyped(_startField); }, handBack, this);
  _startField->setObjectName(QStringLiteral("trimStartField"));
  _endField = new DurationTextField(
      shown.end, [this](const QString&) { commitIfTyped(_endField); }, handBack, this);
  _endField->setObjectName(QStringLiteral("trimEndField"));
  for (DurationTextField* field : {_startField, _endField}) field->editor()->installEventFilter(this);
  auto* lengthBox = new ColorBox([](const Fh& set) { return set.surface; }, this);
  _length = new TextLabel(lengthText(), TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; },
                          lengthBox);
  _length->setObjectName(QStringLiteral("trimLength"));
  auto* lengthRow = new QHBoxLayout(lengthBox);
  lengthRow->setContentsMargins(0, 4, 0, 4);
  lengthRow->addWidget(_length);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(_startField, 0, Qt::AlignVCenter);
  row->addWidget(lengthBox, 0, Qt::AlignVCenter);
  row->addWidget(_endField, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

QString BottomBar::lengthText() const {
  if (!_provider) return QString();
  // The label's box has no side margins, so the spaces are what keeps the text off its edges.
  return QStringLiteral("   ") + TrimTimes::shown(_provider->start(), _provider->end()).length + QStringLiteral("   ");
}

void BottomBar::refresh() {
  if (!_provider) return;
  const TrimTimes::Shown shown = TrimTimes::shown(_provider->start(), _provider->end());
  _startField->setValue(shown.start);
  _endField->setValue(shown.end);
  _length->setLabel(lengthText());
}

void BottomBar::commitTyped() {
  commitIfTyped(_startField);
  commitIfTyped(_endField);
}

// Text that equals the field's own value counts as untouched and is dropped; which of the two
// fields it came from decides the end of the range to change.
void BottomBar::commitIfTyped(DurationTextField* field) {
  // The field shows its time rounded: handing that text back would move the time to it.
  if (!_provider || !field || field->text() == field->value()) return;
  if (field == _startField) {
    _provider->commitStart(field->text());
  } else {
    _provider->commitEnd(field->text());
  }
}

DurationTextField* BottomBar::fieldOf(QObject* editor) const {
  for (DurationTextField* field : {_startField, _endField}) {
    if (field && field->editor() == editor) return field;
  }
  return nullptr;
}

bool BottomBar::eventFilter(QObject* watched, QEvent* event) {
  DurationTextField* field = fieldOf(watched);
  if (!field || event->type() != QEvent::KeyPress) return ColorBox::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
    // With two fields, Tab and Backtab lead to the same place, the other one, so the focus circles
    // inside the bar. The handBack check then finds it still within and does not return it to the
    // page.
    DurationTextField* other = field == _startField ? _endField : _startField;
    other->editor()->setFocus(key->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    other->editor()->selectAll();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    // The old text has to be back before the focus moves: commitIfTyped then finds text and value
    // equal, and the abandoned input is not committed on the way out.
    field->editor()->setText(field->value());
    if (_provider) _provider->focus();
    return true;
  }
  return ColorBox::eventFilter(watched, event);
}

TrimArea::TrimArea(TrimProviderBase* provider, Style style, QWidget* parent)
    : QWidget(parent), _provider(provider), _style(style) {
  setObjectName(QStringLiteral("trimArea"));
  setAttribute(Qt::WA_TranslucentBackground);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over the handles.
  setMouseTracking(true);
  place();
}

// Start and length become pixels: at 20 pixels a second, a range from 1.5 s to 4.5 s lies at x 30
// and is 60 wide. The width is an absolute value of at least 1, so even an empty range keeps a
// sliver on the content.
void TrimArea::place() {
  if (!_provider) return;
  const double z = _provider->pixelsPerSecond();
  const double x = double(::Timeline::wholeMilliseconds(_provider->start())) * z / 1000;
  const double w = std::abs(double(::Timeline::wholeMilliseconds(_provider->end() - _provider->start()))) * z / 1000;
  setGeometry(int(std::floor(x)), int(_style.top), std::max(1, int(std::round(w))), int(_style.height));
  update();
}

// The handles are 12 wide, or half the range when it is narrower than 24. In a range 100 wide the
// body runs from 12 to just under 88; in one 10 wide, x 4 is the start, x 5 the end, and no body
// is left. paintEvent works out the same handle width, and both must change together.
TrimArea::Part TrimArea::partAt(double x) const {
  const double handle = std::min(kHandleWidth, width() / 2.0);
  if (x < handle) return Part::startHandle;
  if (x >= width() - handle) return Part::endHandle;
  return Part::body;
}

void TrimArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = QColor::fromRgba(kAccentColor);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double handle = std::min(kHandleWidth, width() / 2.0);
  const QRectF left(0, 0, handle, height());
  const QRectF right(width() - handle, 0, handle, height());
  if (_style.filled) {
    p.setPen(QPen(accent, 2));
    p.setBrush(accent);
    p.drawRoundedRect(box, 8, 8);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    QPainterPath handles;
    handles.addRoundedRect(left, 4, 4);
    handles.addRoundedRect(right, 4, 4);
    p.drawPath(handles);
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
  }
  drawGrip(p, left);
  drawGrip(p, right);
}

void TrimArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _dragging = partAt(event->position().x());
  // Global coordinates, because dragging moves or resizes this widget: a position measured from
  // its own left edge would shift as the widget moves, even with the mouse held still.
  _lastX = event->globalPosition().x();
  event->accept();
}

void TrimArea::mouseMoveEvent(QMouseEvent* event) {
  if (_dragging == Part::none) {
    setCursor(partAt(event->position().x()) == Part::body ? Qt::ArrowCursor : Qt::SplitHCursor);
    return;
  }
  const double dx = event->globalPosition().x() - _lastX;
  // Moved on at once, so the provider gets each stretch a single time: moves from 100 to 103 to
  // 107 give 3 and then 4.
  _lastX = event->globalPosition().x();
  if (!_provider || dx == 0) return;
  switch (_dragging) {
    case Part::startHandle:
      _provider->dragStartHandle(dx);
      break;
    case Part::endHandle:
      _provider->dragEndHandle(dx);
      break;
    case Part::body:
      _provider->moveRange(dx);
      break;
    case Part::none:
      break;
  }
}

void TrimArea::mouseReleaseEvent(QMouseEvent*) { _dragging = Part::none; }

// Stacks fixed and scrolling layers. Ruler and under layer are children of this widget and stay
// put, while clip bar, range, playhead and markers are children of the content and scroll with it.
// The provider and its timeline must exist already; the under layer may be null.
Timeline::Timeline(TrimProviderBase* provider, Style style, QWidget* underLayer, QWidget* parent)
    : QWidget(parent), _provider(provider), _style(style), _underLayer(underLayer) {
  setObjectName(QStringLiteral("trimTimeline"));
  setFixedHeight(style.height);
  _ruler = new TimelineRuler(provider->timeline(), this);
  if (_underLayer) _underLayer->setParent(this);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidgetResizable(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("trimTimelineContent"));
  _scroll->setWidget(_content);
  for (QWidget* w : {static_cast<QWidget*>(_scroll), _scroll->viewport(), _content}) {
    // The scroll area covers the ruler and the under layer, so it, its viewport and its content
    // all have to be transparent for those to show.
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_TranslucentBackground);
  }
  _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  if (style.clipBar) _clipBar = new ClipBar(_content);
  _trimArea = new TrimArea(provider, style.trimArea, _content);
  _playhead = new PositionMarker(provider->timeline(), std::nullopt, _content);
  // The model gets this view's scroll bar as its scroll position, in an adapter owned by this
  // widget. It is set before the filters go in, as a tap reads the offset from it.
  provider->timeline()->setScroll(new ScrollBarTimelineScroll(_scroll->horizontalScrollBar(), this));
  _scroll->viewport()->installEventFilter(this);
  _content->installEventFilter(this);
  _content->setAttribute(Qt::WA_AcceptTouchEvents);
  refresh();
}

void Timeline::resizeEvent(QResizeEvent*) { layoutLayers(); }

// The scroll area fills the whole widget and is raised last, on top, so it gets the mouse; the
// ruler lies lowest and shows through.
void Timeline::layoutLayers() {
  _ruler->setGeometry(0, 0, width(), TimelineRuler::kHeight);
  if (_underLayer) _underLayer->setGeometry(0, 0, width(), height());
  _scroll->setGeometry(0, 0, width(), height());
  if (_underLayer) _underLayer->raise();
  _scroll->raise();
}

void Timeline::refresh() {
  // Resizing the content moves the scroll bar, whose change asks for another refresh.
  if (!_provider || _refreshing) return;
  _refreshing = true;
  const double fileWidth = _provider->getWidth(_provider->fileDuration());
  const QSize contentSize(int(std::ceil(fileWidth + _style.spareWidth)), _style.height);
  if (_content->size() != contentSize) _content->resize(contentSize);
  if (_clipBar) {
    _clipBar->setGeometry(0, 59, std::max(1, int(std::round(double(::Timeline::wholeMilliseconds(
                                                                _provider->fileDuration())) /
                                                            1000 * _provider->pixelsPerSecond()))),
                          50);
  }
  _trimArea->place();
  _playhead->placeAt();
  // The marker lines follow the set of markers; each is made again only when the set changed.
  const std::set<::Timeline::Duration>& markers = _provider->timeline()->markers();
  // Sizes are compared first, which also keeps the index within the list. The pairwise check works
  // because the list was filled in the set's ascending order.
  bool same = int(markers.size()) == _markers.size();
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
    qDeleteAll(_markers);
    _markers.clear();
    for (const ::Timeline::Duration time : markers) {
      auto* line = new PositionMarker(_provider->timeline(), time, _content);
      // A child added to a parent that is already visible stays hidden until shown.
      line->show();
      _markers.append(line);
    }
  }
  // Lines that were kept are placed too, since a new zoom moves them although the set is the same.
  for (PositionMarker* line : _markers) line->placeAt();
  _playhead->raise();
  for (PositionMarker* line : _markers) line->raise();
  _refreshing = false;
}

// Returning true ends the event here; false lets the watched widget have it. Wheel and pinch go to
// scrolling or zooming, and mouse events on the bare content go to seeking.
bool Timeline::eventFilter(QObject* watched, QEvent* event) {
  if (!_provider) return false;
  if (event->type() == QEvent::Wheel && watched == _scroll->viewport()) {
    // Caught at the viewport, before the scroll area could scroll by its own rules; the model is
    // told whether a zoom key is held.
    TimelineWheel::handle(*_provider->timeline(), *static_cast<QWheelEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::BeginNativeGesture) {
      _pinchScale = 1;
      _provider->scaleStart();
    } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // Each event carries a change relative to the last, so the factors are multiplied up from
      // the 1 set at the beginning: two steps of 0.1 give 1.1 and then 1.21. The provider gets the
      // scale since the start of the pinch.
      _pinchScale *= 1 + gesture->value();
      _provider->scaleUpdate(_pinchScale);
    }
    return true;
  }
  if (watched != _content) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      _pressed = true;
      _lastX = mouse->position().x();
      // A tap seeks at once, measured from the visible timeline's left edge.
      _provider->seekByTap(mouse->position().x() - _provider->timeline()->scroll()->offset());
      return true;
    }
    case QEvent::MouseMove: {
      // Only a left press sets _pressed, so a move under another button alone does not seek.
      if (!_pressed) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const double dx = mouse->position().x() - _lastX;
      _lastX = mouse->position().x();
      if (dx != 0) _provider->seekByDrag(dx);
      return true;
    }
    case QEvent::MouseButtonRelease:
      _pressed = false;
      return true;
    default:
      return false;
  }
}

}  // namespace TrimParts
