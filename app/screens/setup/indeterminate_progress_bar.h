#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A progress bar without a known end: a segment in `color` sweeps over a track of the same
// colour, faded, while the bar is shown.
class IndeterminateProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit IndeterminateProgressBar(QColor color, QWidget* parent = nullptr);

  // 0 to 1: how far the current sweep has come.
  double progress() const { return _progress; }
  void setProgress(double progress);

  QSize sizeHint() const override { return QSize(600, 4); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor _color;
  double _progress = 0.3;
  QVariantAnimation* _animation;
};
