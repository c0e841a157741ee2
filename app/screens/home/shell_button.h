#pragma once

#include <functional>
#include <optional>

#include <QMargins>
#include <QString>
#include <QWidget>

#include "theme.h"
#include "widgets/text_style.h"

// A text button of the shell's pages and dialogs: a filled box with rounded corners and a
// centred label. A disabled button takes its disabled colours, the plain pointer, and ignores
// clicks.
class ShellButton : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    ThemedColor fill = QColor::fromRgba(kAccentColor);
    ThemedColor text = QColor(Qt::white);
    std::optional<ThemedColor> outline{};
    ThemedColor disabledFill = [](const Fh& set) { return set.border; };
    ThemedColor disabledText = [](const Fh& set) { return set.secondaryText; };
    double radius = 8;
    TextStyle textStyle{14, 500, 0, std::nullopt};
    QMargins padding{16, 8, 16, 8};
  };

  ShellButton(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
  ShellButton(QString label, std::function<void()> onTap, Look look, QWidget* parent = nullptr);

  // The accent button: white label on 0xFF007AFF.
  static Look accentLook();
  // An outlined button with an accent label on no fill.
  static Look outlinedLook();

  const QString& label() const { return _label; }
  void setLabel(const QString& label);
  void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
  void setLook(Look look);
  bool isHovered() const { return _hovered; }
  // The colours drawn now.
  QColor currentFill() const;
  QColor currentTextColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString _label;
  std::function<void()> _onTap;
  Look _look;
  bool _hovered = false;
  bool _pressed = false;
};
