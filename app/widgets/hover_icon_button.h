#pragma once

#include <functional>
#include <optional>

#include <QMargins>
#include <QString>
#include <QWidget>

#include "theme.h"
#include "widgets/icons.h"

// An icon button that draws its own hover state: squircle corners of radius 10, a 1-wide
// outline, `surface` (or `backgroundColor`) at rest, `border` (or `hoverColor`) under the pointer.
class HoverIconButton : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    Icon icon{};
    std::function<void()> onTap{};
    double iconSize = 16;
    std::optional<QMargins> inset{};  // 1 on every side when absent
    std::optional<ThemedColor> backgroundColor{};
    std::optional<ThemedColor> hoverColor{};
    double height = 20;
    std::optional<double> width{};  // as wide as the icon when absent
    std::optional<ThemedColor> iconColor{};
    std::optional<ThemedColor> hoverIconColor{};
    QString tooltip{};  // empty: none
  };

  explicit HoverIconButton(Options options, QWidget* parent = nullptr);

  bool isHovered() const { return _hovered; }
  void setIcon(Icon icon);
  void setIconColor(std::optional<ThemedColor> color);
  void setBackgroundColor(std::optional<ThemedColor> color);
  // The fill and the icon under the pointer (none: the usual ones).
  void setHoverColors(std::optional<ThemedColor> fill, std::optional<ThemedColor> icon);
  // The colours drawn now.
  QColor currentFill() const;
  QColor currentOutline() const;
  QColor currentIconColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Options _options;
  bool _hovered = false;
  bool _pressed = false;
};
