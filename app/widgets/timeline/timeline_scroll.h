#pragma once

#include <QObject>
#include <QPointer>

class QScrollBar;

// The horizontal scroll position of a timeline's content, as the timeline kit reads and moves it.
class TimelineScroll : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual double offset() const = 0;
  virtual double minOffset() const = 0;
  virtual double maxOffset() const = 0;
  // Moves at once (no animation), within the limits.
  virtual void jumpTo(double offset) = 0;

 signals:
  void scrolled();
};

// A scroll position held as plain numbers, for state that has no view (yet).
class PlainTimelineScroll : public TimelineScroll {
  Q_OBJECT

 public:
  explicit PlainTimelineScroll(QObject* parent = nullptr) : TimelineScroll(parent) {}

  double offset() const override { return _offset; }
  double minOffset() const override { return 0; }
  double maxOffset() const override { return _max; }
  void jumpTo(double offset) override;
  void setMaxOffset(double max);

 private:
  double _offset = 0;
  double _max = 0;
};

// The scroll position of a view's horizontal scroll bar.
class ScrollBarTimelineScroll : public TimelineScroll {
  Q_OBJECT

 public:
  explicit ScrollBarTimelineScroll(QScrollBar* bar, QObject* parent = nullptr);

  double offset() const override;
  double minOffset() const override;
  double maxOffset() const override;
  void jumpTo(double offset) override;

 private:
  QPointer<QScrollBar> _bar;
};
