#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

// An animated picture with rounded corners over the colour set's surface colour. Its frames are
// decoded once and scaled once to the widget's size, so showing the next frame is one copy of
// pixels into this widget's own rectangle.
// It plays a few loops when it comes into sight (shown, its window restored or made active, its
// area scrolled back into view) and as long as the pointer is over the widget below it, then
// rests on its first frame: a page left open costs nothing. It plays only while a user can see
// it: it stops while it is hidden, its window minimised or its area scrolled out of view, and
// goes on from the same frame when it is seen again. Clicks and hovers pass through to the
// widget below.
class DemoAnimation : public QWidget {
  Q_OBJECT

 public:
  DemoAnimation(const QString& file, double cornerRadius, QWidget* parent = nullptr);

  int frameCount() const { return static_cast<int>(_source.size()); }
  int currentFrame() const { return _frame; }
  // True while the next frame is due.
  bool isPlaying() const { return _timer.isActive(); }
  // How many loops it plays when it comes into sight.
  static constexpr int kLoopsWhenSeen = 3;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isSeen() const;
  void playIfSeen();
  // Stops until it is seen again, which then counts as coming into sight.
  void stopUnseen();
  // Plays the loops of coming into sight, from the frame it is at.
  void cameIntoSight();
  // After an ancestor moved or changed size (a scrolled page): stops when out of view, plays
  // when back in it.
  void checkSight();
  void nextFrame();
  void watchAncestors();
  // The shown frames for the widget's size, pixel ratio and backdrop, made again when one changes.
  void prepareShown();

  double _cornerRadius;
  std::vector<QImage> _source;
  std::vector<int> _delaysMs;
  std::vector<QPixmap> _shown;
  QSize _shownSize;
  qreal _shownRatio = 0;
  QColor _shownBackdrop;
  int _frame = 0;
  QTimer _timer;
  std::vector<QPointer<QWidget>> _watched;
  int _loopsLeft = kLoopsWhenSeen;
  bool _unseen = true;
  bool _pointerOver = false;
};
