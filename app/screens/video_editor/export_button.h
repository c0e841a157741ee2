#pragma once

#include <functional>

#include <QWidget>

namespace PlaygroundUi {

// "Export": white 14-point text on the accent, squircle corners of radius 30.
class ExportButton : public QWidget {
  Q_OBJECT

 public:
  explicit ExportButton(std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

}  // namespace PlaygroundUi
