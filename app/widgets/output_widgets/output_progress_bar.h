#pragma once

#include <optional>

#include <QWidget>

class QVariantAnimation;

// The running row's bar: 5 high with round ends in the accent colour. Without a value it is
// indeterminate (a segment sweeping without end); with one it fills to it (0 to 1), moving
// from the value shown to each new one in 250 ms, ease-in-out. `begin` is where the first
// movement starts.
class OutputProgressBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 5;
  static constexpr int kMoveMs = 250;

  OutputProgressBar(std::optional<double> value, double begin, QWidget* parent = nullptr);

  void setValue(std::optional<double> value);
  std::optional<double> value() const { return _value; }
  bool isIndeterminate() const { return !_value.has_value(); }
  // The fill drawn now (mid-movement it lies between the former and the new value).
  double shownValue() const { return _shown; }

  QSize sizeHint() const override { return QSize(100, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<double> _value;
  double _shown = 0;
  QVariantAnimation* _move;
  QVariantAnimation* _sweep;
};
