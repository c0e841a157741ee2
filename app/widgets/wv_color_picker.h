#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

class ColorPanel;

// The wave colour swatch: a small framed box holding a rounded rectangle of the colour; a tap
// opens the colour panel to its left, or closes it when open.
class WVColorPicker : public QWidget {
  Q_OBJECT

 public:
  // The horizontal shifts of the waveform swatches' panels: right of the background swatch,
  // left of the wave's.
  static constexpr int kBackgroundShift = 100;
  static constexpr int kWaveColorShift = -200;

  WVColorPicker(const QColor& value, std::function<void(const QColor&)> onChanged, bool compact,
                QWidget* parent = nullptr);

  // The panel's top-left corner for a swatch at `swatchTopLeft` (window coordinates)
  // `swatchWidth` wide: one swatch width further left when the swatch is within its width + 10
  // of the right edge, up so that it ends on the window's bottom, then moved by `shift`.
  static QPoint panelPosition(QPoint swatchTopLeft, int swatchWidth, QSize windowSize, int shift);

  const QColor& value() const { return _value; }
  // The owner's value now: the swatch shows it.
  void setValue(const QColor& value);
  void toggleOverlay();
  bool isOverlayOpen() const;
  ColorPanel* overlay() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QSize inner() const;

  QColor _value;
  std::function<void(const QColor&)> _onChanged;
  bool _compact;
};
