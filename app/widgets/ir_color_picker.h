#pragma once

#include <functional>

#include <QColor>
#include <QPointer>
#include <QWidget>

class ColorPicker;
class MyTextField;
class IRColorPickerPanel;

// The resizer's fill colour: a swatch (40 by 20 compact, else 60 by 26) whose tap opens a
// floating panel with a colour field, a hue slider and a hex field, or closes it. Every pick or
// committed text reaches `onChanged` at once as "#RRGGBB"; a click outside closes the panel.
class IRColorPicker : public QWidget {
  Q_OBJECT

 public:
  IRColorPicker(QColor value, std::function<void(const QString&)> onChanged, bool compact, QWidget* parent = nullptr);

  QColor value() const { return _value; }
  bool isPanelOpen() const { return _panel != nullptr; }
  IRColorPickerPanel* panel() const { return _panel; }

  // Opens the panel, or closes it when it is open.
  void toggle();
  void closePanel();
  // Where the panel opens for a swatch at `swatchTopLeft` on a screen of `screenSize`.
  static QPoint panelPosition(QPoint swatchTopLeft, QSize swatchSize, QSize screenSize);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class IRColorPickerPanel;
  void picked(const QColor& color);

  QColor _value;
  std::function<void(const QString&)> _onChanged;
  bool _compact;
  QPointer<IRColorPickerPanel> _panel;
};

class IRColorPickerPanel : public QWidget {
  Q_OBJECT

 public:
  IRColorPickerPanel(IRColorPicker* owner, QWidget* window);
  ~IRColorPickerPanel() override;

  ColorPicker* picker() const { return _picker; }
  MyTextField* hexField() const { return _hexField; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<IRColorPicker> _owner;
  ColorPicker* _picker;
  MyTextField* _hexField;
};
