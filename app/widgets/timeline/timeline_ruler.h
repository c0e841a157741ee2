#pragma once

#include <QPointer>
#include <QWidget>

class TimelineModel;

// The ruler strip above a timeline: 40 high, the width of the window, on the background colour,
// redrawn whenever the model changes (zoom or scroll).
class TimelineRuler : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;

  explicit TimelineRuler(TimelineModel* model, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<TimelineModel> _model;
};
