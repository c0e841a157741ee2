#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

class MySliverNavigationBar;
class QVariantAnimation;

// What a page transition shows of two navigation bars: instead of flying the bars' parts, the
// two bars cross-fade over the transition. The covered bar's title fades out over the first
// 40 % (ease-out) and the covering bar's fades in over the last 40 % (ease-in); the covered
// bar's large title fades out by 40 %, the covering one's fades in from 30 %; the background's
// height and colour go from the one bar's to the other's. The bars themselves draw nothing
// meanwhile (the cross-fade covers them). It takes part only when both bars may
// (isTransitionable).
class NavigationBarCrossFade : public QWidget {
  Q_OBJECT

 public:
  struct Opacities {
    double bottomLeading = 1;
    double bottomLargeTitle = 1;
    double topLeading = 0;
    double topLargeTitle = 0;
  };

  // At `progress` 0..1 (0: only the covered bar). A large title its bar does not show stays 0.
  static Opacities opacitiesAt(double progress, bool bottomShowsLargeTitle, bool topShowsLargeTitle);

  // Runs over `durationMs` above the window of `topBar`, then deletes itself; on a pop
  // (`reverse`) the progress runs from 1 to 0. Null when either bar may not take part.
  static NavigationBarCrossFade* start(MySliverNavigationBar* bottomBar, MySliverNavigationBar* topBar,
                                       int durationMs, bool reverse = false);

  double progress() const { return _progress; }
  void setProgress(double progress);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Snapshot {
    QImage leading;
    QRect leadingRect;
    QImage largeTitle;
    QRect largeTitleRect;
    bool showsLargeTitle = false;
    QColor background;
    int height = 0;
  };

  NavigationBarCrossFade(QWidget* window, Snapshot bottom, Snapshot top, QRect area);
  static Snapshot snapshot(MySliverNavigationBar* bar, QWidget* window);

  Snapshot _bottom;
  Snapshot _top;
  double _progress = 0;
};
