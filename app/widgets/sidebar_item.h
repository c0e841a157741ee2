#pragma once

#include <functional>

#include <QColor>
#include <QString>
#include <QWidget>

#include "theme.h"
#include "widgets/icons.h"

// One entry of the home window's sidebar: an icon and a label on a rounded box (radius 6) that
// is filled with the accent while selected, tinted while hovered, and clear otherwise. A click
// anywhere on it calls onTap.
class SidebarItem : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;
  static constexpr double kRadius = 6;

  // `secondText` is kept but not shown.
  SidebarItem(QString title, QString secondText, bool selected, Icon icon, std::function<void()> onTap,
              double iconSize = 20, QWidget* parent = nullptr);

  const QString& title() const { return _title; }
  Icon icon() const { return _icon; }
  double iconSize() const { return _iconSize; }
  bool isSelected() const { return _selected; }
  void setSelected(bool selected);
  bool isHovered() const { return _hovered; }

  // The colours drawn now.
  QColor currentFill() const;
  QColor currentIconColor() const;
  QColor currentTitleColor() const;

  // The set's text colour at 8 % (dark) or 5 % (light): the hover tint of the entries.
  static QColor hoverTint(const Fh& set);
  // Icon, gap and title of an entry drawn in `box`.
  static void paintRow(QPainter& painter, const QRectF& box, Icon icon, double iconSize, const QString& title,
                       const QColor& iconColor, const QColor& titleColor);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _title;
  QString _secondText;
  bool _selected;
  Icon _icon;
  std::function<void()> _onTap;
  double _iconSize;
  bool _hovered = false;
  bool _pressed = false;
};
