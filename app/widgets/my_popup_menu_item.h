#pragma once

#include <functional>

#include <QVariant>
#include <QWidget>

#include "widgets/text_style.h"

// One entry of the application's popup menu. Its value is what the menu hands back when it is
// chosen (an invalid QVariant: none).
class MyPopupMenuEntry : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  virtual QVariant value() const = 0;
  // The minimum height the entry asks for.
  virtual double height() const = 0;
  // Whether the entry stands for `value` (the menu's current choice).
  virtual bool represents(const QVariant& value) const;
  // Marks the entry as the current choice (drawn on the accent).
  virtual void setHighlighted(bool highlighted) = 0;

 signals:
  // The entry was chosen (click, Enter or Space).
  void chosen();
};

// The one kind of entry: `child` as its face, at least `height` tall, 12 from the sides.
class MyPopupMenuItem : public MyPopupMenuEntry {
  Q_OBJECT

 public:
  MyPopupMenuItem(QVariant value, std::function<void()> onTap, bool enabled, double height, QWidget* child,
                  QWidget* parent = nullptr);

  // The face text style the theme gives items (its large label style).
  static TextStyle defaultTextStyle() { return TextStyle{14, 500, 0.1, std::nullopt}; }
  // Highlight and hover shapes are rounded by 8 for entries of 30 and more, else by 6.
  static double cornerRadius(double height) { return height >= 30 ? 8 : 6; }

  QVariant value() const override { return _value; }
  double height() const override { return _height; }
  bool isEnabled() const { return _enabled; }
  bool isHighlighted() const { return _highlighted; }
  void setHighlighted(bool highlighted) override;
  QWidget* child() const { return _child; }

  // Called after the menu has closed on this item.
  void runOnTap() const;
  // Closes the menu with this item's value (the menu listens to chosen()).
  void handleTap();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QVariant _value;
  std::function<void()> _onTap;
  bool _enabled;
  double _height;
  QWidget* _child;
  bool _highlighted = false;
  bool _hovered = false;
  bool _pressed = false;
};
