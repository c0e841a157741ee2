#pragma once

#include <functional>

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class ColorPicker;
class MyTextField;

// The colour overlay of the waveform tool's two swatches: a picker 200 by 200 and a hex field
// under it, in a box 200 by 250 over the window. It is placed once, when opened, and closed by
// a click outside it and its swatch (the swatch itself toggles it). Every change goes to `onChanged` as a colour; a hex
// text that is no colour gives the accent colour.
class WaveColorOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kSize{200, 250};
  // The horizontal shifts after placing: right of the background swatch, left of the wave's.
  static constexpr int kBackgroundShift = 100;
  static constexpr int kWaveColorShift = -200;

  // The box's top-left corner for a swatch at `swatchTopLeft` (window coordinates) `swatchWidth`
  // wide: one swatch width further left when the swatch is within its width + 10 of the right
  // edge, up so that it ends on the window's bottom, then moved by `shift`.
  static QPoint position(QPoint swatchTopLeft, int swatchWidth, QSize windowSize, int shift);

  // Opens over `swatch`'s window. `initial` is what the picker shows, `text` the hex field.
  WaveColorOverlay(QWidget* swatch, int shift, const QColor& initial, const QString& text,
                   std::function<void(const QColor&)> onChanged, std::function<void()> onClosed);
  ~WaveColorOverlay() override;

  ColorPicker* picker() const { return _picker; }
  MyTextField* hexField() const { return _hexField; }
  // Shows `color` in the picker and the field.
  void showColor(const QColor& color);
  void close();
  // The swatch whose taps do not close the overlay (a rebuilt owner's new swatch takes over).
  void setSwatch(QWidget* swatch) { _swatch = swatch; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> _swatch;
  std::function<void(const QColor&)> _onChanged;
  std::function<void()> _onClosed;
  ColorPicker* _picker;
  MyTextField* _hexField;
  bool _closed = false;
};
