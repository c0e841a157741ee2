#pragma once

#include <functional>

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class ColorPanel;
class MyPopupMenuButton;

// Chooses how empty space around a picture is filled: "blur" or a colour code "#RRGGBB". A swatch
// opens a menu of "Blur" and "Solid color"; "Solid color" opens a floating panel with a colour
// picker and a hex field beside the swatch.
class MyColorPicker : public QWidget {
  Q_OBJECT

 public:
  MyColorPicker(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                QWidget* parent = nullptr);

  static constexpr QSize kPanelSize{200, 250};
  // The panel's top-left corner for a swatch at `swatchTopLeft` (window coordinates): one swatch
  // width further left when the swatch is near the right edge, up so that it ends at the window's
  // bottom, and 200 to the left, then kept 8 inside the window's left and right edges.
  static QPoint panelPosition(QPoint swatchTopLeft, QSize swatchSize, QSize windowSize);

  const QString& value() const { return _value; }
  // The parent's new value; an open panel shows it.
  void setValue(const QString& value);
  bool isPanelOpen() const { return _overlayEntry != nullptr; }
  ColorPanel* panel() const { return _overlayEntry; }
  MyPopupMenuButton* button() const { return _button; }

  // Opens the floating panel, or closes it when it is open.
  void onTap(QSize windowSize);
  void closePanel();

 private:
  friend class ColorPanel;
  void changed(const QString& value);

  QString _value;
  std::function<void(const QString&)> _onChanged;
  bool _compact;
  MyPopupMenuButton* _button;
  class ColorSwatch* _swatch;
  QPointer<ColorPanel> _overlayEntry;
};

// The floating panel of MyColorPicker: a picker and a hex field on the `border` colour, closed by
// a click anywhere outside it.
class ColorPanel : public QWidget {
  Q_OBJECT

 public:
  ColorPanel(MyColorPicker* owner, QWidget* window);
  ~ColorPanel() override;

  class ColorPicker* picker() const { return _picker; }
  class MyTextField* hexField() const { return _hexField; }
  // Reads the owner's value again.
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<MyColorPicker> _owner;
  class ColorPicker* _picker;
  class MyTextField* _hexField;
};
