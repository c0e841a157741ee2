#pragma once

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

class MyPopupMenuButton;
class MyTextField;
class ColorPicker;

namespace PlaygroundUi {

class ColorOverlay;
class ColorSwatch;

// The export dialog's padding-colour chooser: a swatch of the value ("blur" or "#RRGGBB") that
// opens a menu of "Blur" and "Solid color". "Solid color" shows (or hides again) a floating
// overlay over the window with a colour picker and a hex field; a press outside it hides it.
// It keeps no value of its own beyond what the parent passes back in.
class ColorPicker : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(const QString& value)>;

  ColorPicker(const QString& value, OnChanged onChanged, QWidget* parent = nullptr);
  ~ColorPicker() override;

  static constexpr int kOverlayWidth = 200;
  // The overlay's top-left corner (window coordinates) for a swatch frame at `swatchTopLeft`,
  // `swatchWidth` wide, in a window of `window`: one swatch width further left when the swatch
  // is near the right edge, lifted when 200 below it would pass the bottom, then 35 left and 30
  // down.
  static QPoint overlayPosition(QSize window, QPoint swatchTopLeft, int swatchWidth);
  // What a committed hex text gives: the colour as "#RRGGBB" (three digits doubled, eight with
  // their alpha dropped), or the accent "#007AFF" for anything else.
  static QString valueFromText(const QString& text);

  const QString& value() const { return _value; }
  // The parent's value: the swatch and an open overlay show it.
  void setValue(const QString& value);

  // A choice of the menu: "blur" or "Solid".
  void choose(const QVariant& entry);
  void toggleOverlay();
  void hideOverlay();
  bool isOverlayShown() const;
  ColorOverlay* overlay() const;
  MyPopupMenuButton* button() const { return _button; }
  QWidget* swatch() const;
  // The word the swatch shows: "Blur" for "blur", nothing for a colour.
  QString swatchText() const;

 private:
  friend class ColorOverlay;
  void _changed(const QString& value);

  QString _value;
  OnChanged _onChanged;
  ColorSwatch* _swatch = nullptr;
  MyPopupMenuButton* _button = nullptr;
  QPointer<ColorOverlay> _overlay;
};

// The floating part of the chooser: the picker and the hex field in a box filled with the
// border colour.
class ColorOverlay : public QWidget {
  Q_OBJECT

 public:
  ColorOverlay(ColorPicker* owner, QWidget* window);
  ~ColorOverlay() override;

  ::ColorPicker* picker() const { return _picker; }
  MyTextField* hexField() const { return _hexField; }
  // Shows the owner's value again.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<ColorPicker> _owner;
  ::ColorPicker* _picker = nullptr;
  MyTextField* _hexField = nullptr;
};

}  // namespace PlaygroundUi
