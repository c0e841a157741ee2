#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class ColorPicker;
class MyTextField;

// The one floating colour panel of every colour swatch: a picker and a hex field in a box over
// the window. It writes through the callback it was opened with, so it keeps working when its
// owner rebuilds the swatch. It closes one way, whatever opened it: Escape, a press outside it
// (that click does nothing else), Enter in its field (after the text has been applied), its own
// control (the swatch that opened it, or the swatch a rebuild put in the same place), or the page
// under it being hidden. Only one panel is open in a window.
class ColorPanel : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QColor start;  // the picker's colour
    QString text;  // the hex field's text
    // Every picked colour, every whole six-digit code as it is typed, and every committed
    // colour code. The field takes only what can become a code (an optional "#" and hex
    // digits); a text left that is no code ("12345") shows the last good colour again (a whole
    // code typed before it included), handing it on only when it was not yet.
    std::function<void(const QColor&)> onChanged;
    // Space between the picker and the field.
    int gap = 4;
    // Presses on this widget (or on the one a rebuild puts at its place) leave the panel
    // open: the control toggles it itself. Null: every press outside closes it.
    QWidget* control = nullptr;
  };

  static constexpr int kWidth = 200;
  static constexpr int kMargin = 8;
  static constexpr int kPickerHeight = 200;
  static constexpr int kFieldHeight = 30;
  static constexpr int heightFor(int gap) { return 2 * kMargin + kPickerHeight + gap + kFieldHeight; }

  // Opens over `anchor`'s window with its top-left corner at `topLeft` (window coordinates);
  // another panel open in that window closes first. The page `anchor` sits on bounds its life.
  static ColorPanel* open(QWidget* anchor, QPoint topLeft, Params params);
  // The panel open in `window`, or null.
  static ColorPanel* openIn(const QWidget* window);
  // The open panel that `control` toggles, or null.
  static ColorPanel* of(const QWidget* control);
  // Closes the panel `control` owns when one is open and returns null; otherwise opens one.
  static ColorPanel* toggle(QWidget* control, QPoint topLeft, Params params);

  // Where a panel goes for a swatch at `swatchTopLeft`, `swatchWidth` wide, in a window of
  // `window`: one swatch width further left when the swatch is within its width + 10 of the
  // right edge, lifted so that `liftHeight` below it ends on the window's bottom, then moved
  // by `shift`.
  static QPoint besideSwatch(QPoint swatchTopLeft, int swatchWidth, QSize window, int liftHeight, QPoint shift);
  // `topLeft` moved so that a panel of `size` keeps `margin` inside the window's left and right
  // edges, and below its top.
  static QPoint keptInside(QPoint topLeft, QSize size, QSize window, int margin);

  ~ColorPanel() override;

  ColorPicker* picker() const { return _picker; }
  MyTextField* hexField() const { return _hexField; }
  bool isClosed() const { return _closed; }
  // Whether `widget` is the control that toggles this panel.
  bool isControl(const QWidget* widget) const;
  // Shows `color` (from outside: a typed code) in the picker and the field.
  void showColor(const QColor& color);
  // The colour of a hex text as typed so far: a whole six-digit code (with or without "#"), or
  // nothing while it is not one.
  static std::optional<QColor> typedColor(const QString& text);
  void close();

 signals:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorPanel(QWidget* window, Params params);
  void watchPage(QWidget* anchor);
  void schedulePageCheck();
  void checkPage();
  void applyText(const QString& text);

  Params _params;
  QPointer<QWidget> _control;
  QRect _controlPlace;
  const QMetaObject* _controlClass = nullptr;
  QList<QPointer<QWidget>> _page;
  ColorPicker* _picker = nullptr;
  MyTextField* _hexField = nullptr;
  QColor _lastColor;  // the last good colour shown
  QColor _handedColor;  // the last colour handed on
  std::optional<QColor> _typedColor;  // handed on as it was typed, not yet committed
  bool _closed = false;
  bool _checkPending = false;
};
