#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

class ColorPanel;

// The resizer's fill colour: a swatch (40 by 20 compact, else 60 by 26) whose tap opens the
// floating colour panel, or closes it. Every pick or committed text reaches `onChanged` at once
// as "#RRGGBB".
class IRColorPicker : public QWidget {
  Q_OBJECT

 public:
  IRColorPicker(QColor value, std::function<void(const QString&)> onChanged, bool compact, QWidget* parent = nullptr);

  QColor value() const { return _value; }
  // The owner's colour now; an open panel keeps the colour it shows.
  void setValue(const QColor& value);
  bool isPanelOpen() const { return panel() != nullptr; }
  ColorPanel* panel() const;

  // Opens the panel, or closes it when it is open.
  void toggle();
  void closePanel();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor _value;
  std::function<void(const QString&)> _onChanged;
  bool _compact;
};
