#pragma once

#include <QWidget>

// A box filled in the surface colour with a 1-wide line in the border colour and corners of
// radius 8: the frame of the setup pages' fields and command boxes.
class OutlinedBox : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
