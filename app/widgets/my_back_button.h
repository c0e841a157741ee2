#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

// A back link: a rounded back arrow at 12, a gap of 6 and the label ("Home" by default), both in
// the accent while hovered, otherwise `secondaryText` (dark) or `text` at 60 % (light).
class MyBackButton : public QWidget {
  Q_OBJECT

 public:
  MyBackButton(std::optional<QString> label, std::function<void()> onTap, QWidget* parent = nullptr);

  QString label() const { return _label; }
  bool isHovered() const { return _hovered; }
  // The colour of arrow and text now.
  QColor color() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _label;
  std::function<void()> _onTap;
  bool _hovered = false;
  bool _pressed = false;
};
