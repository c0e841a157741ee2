#pragma once

#include <functional>

#include <QWidget>

// A history row's selection box: 24 by 24 with squircle corners of radius 10, in a box 50 high
// so it lines up with the thumbnail. A click reports the state it showed.
class HistoryCheckbox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 24;
  static constexpr int kBoxHeight = 50;

  HistoryCheckbox(bool checked, std::function<void(bool wasChecked)> onToggle, QWidget* parent = nullptr);

  bool isChecked() const { return _checked; }
  void setChecked(bool checked);
  // What a click does.
  void click();

  QSize sizeHint() const override { return QSize(kSize, kBoxHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _checked;
  bool _pressed = false;
  std::function<void(bool)> _onToggle;
};
