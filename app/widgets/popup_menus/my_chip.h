#pragma once

#include <functional>

#include <QColor>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// A selectable chip of a fixed width: squircle corners of radius 8 with a border; the accent
// fill while selected, else the surface colour, changing over 200 ms. A tap on a chip that is
// not selected hands its value to `onSelected`; the selected chip ignores taps.
class MyChip : public QWidget {
  Q_OBJECT

 public:
  MyChip(const QString& name, const QString& value, bool selected, std::function<void(const QString&)> onSelected,
         double width, QWidget* parent = nullptr);

  const QString& name() const { return _name; }
  const QString& value() const { return _value; }
  bool isSelected() const { return _selected; }
  void setSelected(bool selected);
  // What a tap does.
  void click();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor fillColor() const;

  QString _name;
  QString _value;
  bool _selected;
  std::function<void(const QString&)> _onSelected;
  double _width;
  // 0 = surface, 1 = accent.
  double _fill;
  QVariantAnimation* _animation;
  bool _pressed = false;
};
