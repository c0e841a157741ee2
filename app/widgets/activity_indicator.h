#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A spinning activity indicator: twelve ticks around a circle of `radius`, the brightest one
// going round once a second while it is shown (a hidden one wakes nobody).
class ActivityIndicator : public QWidget {
  Q_OBJECT

 public:
  ActivityIndicator(double radius, QColor color, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  double _radius;
  QColor _color;
  int _step = 0;
  QTimer* _timer;
};
