#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "theme.h"

class DurationTextField;
class PositionMarker;
class QScrollArea;
class TextLabel;
class TimelineRuler;
class TrimProviderBase;

// The pieces both trim editor pages are made of. Each reads the editor's state holder and
// forwards the user's input to it; none keeps state of its own beyond what it shows.
namespace TrimParts {

// A box filled with one colour of the set, with optional hairlines above and below.
class ColorBox : public QWidget {
 public:
  ColorBox(ThemedColor color, QWidget* parent = nullptr, double lineAbove = 0, double lineBelow = 0);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedColor _color;
  double _lineAbove;
  double _lineBelow;
};

// The invisible 1-by-1 holder of the page's keys.
class FocusHolder : public QWidget {
 public:
  FocusHolder(std::function<bool(int key, bool autoRepeat)> onKey, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::function<bool(int, bool)> _onKey;
};

// "Done": white text on the accent, squircle corners of radius 30.
class DoneButton : public QWidget {
 public:
  DoneButton(std::function<void()> onTap, QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onTap;
};

// The 70-high header: "Close" at the left, the title in the middle, "Done" at the right (hidden
// when the editor cannot be used).
class Header : public ColorBox {
 public:
  Header(const QString& title, std::function<void()> onClose, std::function<void()> onDone, QWidget* parent);
  void setDoneVisible(bool visible);

 private:
  QWidget* _done;
};

// The position, then " / " and the length in the secondary colour, in 150.
class TimeReadout : public QWidget {
 public:
  TimeReadout(TrimProviderBase* provider, QWidget* parent);
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<TrimProviderBase> _provider;
};

// The start field, the length label and the end field, centred on the background colour, the
// three written alike (TrimTimes). A field hands only what was typed into it to the state holder:
// a visit that types nothing moves no time. Tab and Shift+Tab go from one field to the other;
// Escape drops what was typed and gives the keys back to the page, as does a field that loses
// the focus to anything but the other field.
class BottomBar : public ColorBox {
 public:
  BottomBar(TrimProviderBase* provider, QWidget* parent);
  void refresh();
  DurationTextField* startField() const { return _startField; }
  DurationTextField* endField() const { return _endField; }
  QString lengthText() const;
  // Hands what is typed in either field and not yet handed over to the state holder (the page's
  // button was clicked with the focus still in the field).
  void commitTyped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DurationTextField* fieldOf(QObject* editor) const;
  void commitIfTyped(DurationTextField* field);

  QPointer<TrimProviderBase> _provider;
  DurationTextField* _startField = nullptr;
  DurationTextField* _endField = nullptr;
  TextLabel* _length;
};

// The range box over the timeline with its two handles: dragging a handle moves that edge,
// dragging the body moves the whole range.
class TrimArea : public QWidget {
 public:
  struct Style {
    double top = 59;
    double height = 50;
    // Video: the box filled with the accent; audio: only its border, the handles filled.
    bool filled = true;
  };

  TrimArea(TrimProviderBase* provider, Style style, QWidget* parent);
  void place();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class Part { none, startHandle, endHandle, body };
  Part partAt(double x) const;

  QPointer<TrimProviderBase> _provider;
  Style _style;
  Part _dragging = Part::none;
  double _lastX = 0;
};

// The timeline: the ruler across the top, an optional layer under the scrolling content (the
// waveform), and the horizontally scrolling content with the clip bar (video), the drag
// surface, the trim area, the playhead and the markers.
class Timeline : public QWidget {
 public:
  struct Style {
    int height = 150;
    double spareWidth = 500;
    bool clipBar = true;
    TrimArea::Style trimArea;
  };

  Timeline(TrimProviderBase* provider, Style style, QWidget* underLayer, QWidget* parent);
  void refresh();
  QScrollArea* scrollArea() const { return _scroll; }
  QWidget* content() const { return _content; }
  TrimArea* trimArea() const { return _trimArea; }
  const QList<PositionMarker*>& markerLines() const { return _markers; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutLayers();

  QPointer<TrimProviderBase> _provider;
  Style _style;
  TimelineRuler* _ruler;
  QWidget* _underLayer;
  QScrollArea* _scroll;
  QWidget* _content;
  QWidget* _clipBar = nullptr;
  TrimArea* _trimArea;
  PositionMarker* _playhead;
  QList<PositionMarker*> _markers;
  bool _pressed = false;
  bool _refreshing = false;
  double _lastX = 0;
  double _pinchScale = 1;
};

}  // namespace TrimParts
