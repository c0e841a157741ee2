#pragma once

#include <QWidget>

// What the history shows while its list is empty: a squircle card (radius 40, surface colour,
// outlined in the border colour) with a large history icon over "No history found.".
class EmptyHistoryCard : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyHistoryCard(QWidget* parent = nullptr);

  QSize sizeHint() const override { return QSize(400, 200); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
