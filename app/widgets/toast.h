#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "widgets/overlay_layer.h"

// The toast card: 300 by 60 in `color` with an error icon and the message in white, over a
// soft shadow of its own colour.
class Toast : public QWidget {
  Q_OBJECT

 public:
  Toast(const QString& message, QColor color, QWidget* parent = nullptr);

  static constexpr QSize kCardSize{300, 60};
  // Room around the card for its shadow.
  static constexpr int kShadowRoom = 8;
  static constexpr QRgb kDefaultColor = 0xFFF44336;
  static constexpr QRgb kSuccessColor = 0xFF4CAF50;
  // How long a toast stays when nobody closes it.
  static constexpr int kLifeMs = 2000;

  const QString& message() const { return _message; }
  QColor color() const { return _color; }
  QRect cardRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _message;
  QColor _color;
  QImage _shadow;
};

// Shows a toast at the top right of `context`'s window and returns at once. A click anywhere
// outside it closes it; otherwise it closes itself 2 s after this call. Closing one toast, by
// the handle, a click or its timer, never closes anything else. Without a context nothing is
// shown and the handle is inert.
OverlayHandle showErrorMessage(QWidget* context, const QString& message,
                               QColor color = QColor::fromRgba(Toast::kDefaultColor));
