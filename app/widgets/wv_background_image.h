#pragma once

#include <functional>

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class ColorPanel;
class MyPopupMenuButton;
class TextLabel;

// The waveform tool's background swatch: a rounded square over the checkerboard filled with
// the colour (`value` beginning with "#") or showing the picture at `value`. A label in the
// middle (" Change " while hovered, the colour text otherwise, nothing over a picture) opens a
// menu of "Solid color" and "Pick an image"; "Solid color" calls `onSolidColor`, then opens the
// colour panel (or closes it when open); a picked picture's path goes to `onImagePicked`.
// An owner that rebuilds on `onSolidColor` makes a new swatch at the same place (`setPlace`):
// that one then owns the overlay, so one choice opens it and the next closes it.
class WVBackgroundImage : public QWidget {
  Q_OBJECT

 public:
  WVBackgroundImage(const QString& value, std::function<void(const QColor&)> onColorChanged,
                    std::function<void(const QString&)> onImagePicked, std::function<void()> onSolidColor,
                    bool compact, QWidget* parent = nullptr);
  ~WVBackgroundImage() override;

  static constexpr const char* kSolidColor = "solid color";
  static constexpr const char* kPickImage = "pick an image";

  const QString& value() const { return _value; }
  // The owner's value now: the swatch shows the colour or the picture, and the menu its choice.
  void setValue(const QString& value);
  // Where the swatch stands among its window's swatches (the page's, a file's panel).
  void setPlace(const QString& place) { _place = place; }
  bool isPicture() const { return !_value.startsWith(QLatin1Char('#')); }
  // The menu's choice, as if picked from it.
  void choose(const QString& item);
  // The label's text now (empty when none is shown).
  QString labelText() const;
  void setHovered(bool hovered);
  bool isOverlayOpen() const { return overlay() != nullptr; }
  ColorPanel* overlay() const;
  MyPopupMenuButton* menu() const { return _menu; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Opens the overlay placed at `placedAt` (this swatch, or the one it replaces), or closes it.
  void toggleOverlay(QWidget* placedAt);
  void refreshLabel();
  // The newest swatch at this place in this window (this one when there is none newer).
  WVBackgroundImage* newest();

  QString _value;
  std::function<void(const QColor&)> _onColorChanged;
  std::function<void(const QString&)> _onImagePicked;
  std::function<void()> _onSolidColor;
  bool _compact;
  bool _hovered = false;
  QPixmap _picture;
  MyPopupMenuButton* _menu;
  TextLabel* _label;
  QString _place;
  quint64 _serial;
};
