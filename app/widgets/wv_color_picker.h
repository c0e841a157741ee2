#pragma once

#include <functional>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "widgets/wave_color_overlay.h"


// The wave colour swatch: a small framed box holding a rounded rectangle of the colour; a tap
// opens the colour overlay to its left, or closes it when open.
class WVColorPicker : public QWidget {
  Q_OBJECT

 public:
  WVColorPicker(const QColor& value, std::function<void(const QColor&)> onChanged, bool compact,
                QWidget* parent = nullptr);
  ~WVColorPicker() override;

  const QColor& value() const { return _value; }
  void toggleOverlay();
  bool isOverlayOpen() const { return _overlay != nullptr; }
  WaveColorOverlay* overlay() const { return _overlay; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QSize inner() const;

  QColor _value;
  std::function<void(const QColor&)> _onChanged;
  bool _compact;
  QPointer<WaveColorOverlay> _overlay;
};
