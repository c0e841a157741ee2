#pragma once

#include <functional>

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

// The kind of a slider track; only the hue track is made.
enum class TrackType { hue };
QString toString(TrackType type);

// A colour as hue (degrees), saturation, value and alpha.
struct HsvColor {
  double hue = 0;
  double saturation = 0;
  double value = 0;
  double alpha = 1;

  static HsvColor fromColor(const QColor& color);
  QColor toColor() const;
  bool operator==(const HsvColor&) const = default;
};

// The hue slider under the saturation and value area: a rounded rainbow track inset 15 from both
// ends and a white round thumb; a tap or drag at x picks hue (x - 15) / (W - 30) x 359.
class ColorPickerSlider : public QWidget {
  Q_OBJECT

 public:
  // Room above and below the 10-high track for the thumb, which is larger than the track.
  static constexpr int kThumbRoom = 6;

  ColorPickerSlider(TrackType trackType, HsvColor hsvColor, QSizeF size,
                    std::function<void(const HsvColor&)> onColorChanged, QWidget* parent = nullptr);

  static double hueAt(double x, double width);
  // The left edge of the thumb's box (and the thumb's centre) for `hue`.
  static double thumbLeft(double hue, double width);

  void setHsvColor(const HsvColor& color);
  // A tap or drag at `x` within the slider.
  void slideEvent(double x);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  TrackType _trackType;
  HsvColor _hsvColor;
  QSizeF _size;
  std::function<void(const HsvColor&)> _onColorChanged;
};
