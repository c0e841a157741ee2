#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgets/overlay_layer.h"

// The toast card: 300 wide and 60 high (higher when the message needs more lines) in `color`
// with an error icon and the message in white, over a soft shadow of its own colour.
class Toast : public QWidget {
  Q_OBJECT

 public:
  Toast(const QString& message, QColor color, QWidget* parent = nullptr);

  static constexpr QSize kCardSize{300, 60};
  // Room around the card for its shadow.
  static constexpr int kShadowRoom = 8;
  static constexpr QRgb kDefaultColor = 0xFFF44336;
  static constexpr QRgb kSuccessColor = 0xFF4CAF50;
  // A widget with this property set to true is kept clear of toasts, as a control is (a
  // dialog's header that names what the message is about).
  static constexpr const char* kKeepClear = "toastKeepsClear";

  // How long a toast of `message` stays when nobody closes it: time to notice it and to read it
  // (60 ms a character), at least 4 s and at most 15 s.
  static int lifeFor(const QString& message);
  // Where a card of `card` goes in a window of `window`: the first place clear of every
  // rectangle of `avoid`, trying the top right (20 from the right edge, 50 from the top), then
  // lower down the right side, then down the left side, 10 at a time, 20 from the bottom at
  // most; when none is clear, the one that covers the least of them (the first of equals).
  static QRect placeCard(QSize window, QSize card, const QList<QRect>& avoid);
  // What a toast over `window` keeps clear of (window coordinates): the controls, and the
  // widgets marked kKeepClear, of what it lies over (the topmost dialog, sheet or menu, else the
  // page). A control takes the pointer: a button, a field, or anything with a pointer shape of
  // its own.
  static QList<QRect> areasToKeepClear(const QWidget* window);

  const QString& message() const { return _message; }
  QColor color() const { return _color; }
  QRect cardRect() const;
  QSize cardSize() const { return _cardSize; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _message;
  QColor _color;
  QSize _cardSize;
  QImage _shadow;
};

// Shows a toast in `context`'s window, at the top right unless that covers a control (see
// Toast::placeCard), and returns at once. A click anywhere outside it closes it and still reaches
// what it was on; otherwise it closes itself after its reading time (Toast::lifeFor), counted
// from this call. It leaves the keyboard focus where it was. Closing one toast, by the handle, a
// click or its timer, never closes anything else. Without a context nothing is shown and the
// handle is inert.
OverlayHandle showErrorMessage(QWidget* context, const QString& message,
                               QColor color = QColor::fromRgba(Toast::kDefaultColor));
