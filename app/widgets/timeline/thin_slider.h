#pragma once

#include <QColor>
#include <QWidget>

#include "theme.h"

// A slim horizontal slider drawn by hand: a track of `trackHeight`, the part left of the thumb in
// the active colour, a round thumb. It may move in `divisions` equal steps (0: continuously).
// It keeps no value the caller did not give: a drag reports values, the caller sets them.
class ThinSlider : public QWidget {
  Q_OBJECT

 public:
  struct Style {
    double trackHeight = 2;
    double thumbRadius = 4;
    ThemedColor activeColor = QColor::fromRgba(kAccentColor);
    ThemedColor inactiveColor = [](const Fh& set) { return set.border; };
    ThemedColor thumbColor = QColor::fromRgba(kAccentColor);
  };

  ThinSlider(double minimum, double maximum, int divisions, Style style, QWidget* parent = nullptr);

  double value() const { return _value; }
  double minimum() const { return _minimum; }
  double maximum() const { return _maximum; }
  int divisions() const { return _divisions; }
  bool isDragging() const { return _dragging; }
  void setRange(double minimum, double maximum);
  void setValue(double value);
  // The value a pointer at x would pick: on the track, snapped to the divisions.
  double valueAt(double x) const;

  QSize sizeHint() const override;

 signals:
  void dragStarted();
  void valueChangedByUser(double value);
  void dragEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double trackLeft() const;
  double trackWidth() const;
  void pick(double x);

  double _minimum;
  double _maximum;
  int _divisions;
  Style _style;
  double _value;
  bool _dragging = false;
};
