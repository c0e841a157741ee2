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

#include "engine/server_pictures.h"

// An animated picture with rounded corners over the colour set's surface colour. Its frames are
// decoded once and scaled once to the widget's size, so showing the next frame is one copy of
// pixels into this widget's own rectangle. On X11 the frames are also kept by the server, and a
// new frame that nothing covers is put on the screen by one small request, not painted and sent.
// It plays only while a user can see it: it stops while it is hidden, its window minimised or its
// area scrolled out of view, and goes on from the same frame when it is seen again. Clicks and
// hovers pass through to the widget below.
class DemoAnimation : public QWidget {
  Q_OBJECT

 public:
  DemoAnimation(const QString& file, double cornerRadius, QWidget* parent = nullptr);

  int frameCount() const { return static_cast<int>(_source.size()); }
  int currentFrame() const { return _frame; }
  // True while the next frame is due.
  bool isPlaying() const { return _timer.isActive(); }
  // True once a frame has been put on the screen from the server's copy.
  bool drewOnServer() const { return _drewOnServer; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isSeen() const;
  void playIfSeen();
  void nextFrame();
  void watchAncestors();
  // The part of the widget inside all its ancestors, and whether any widget stacked above it
  // there overlaps that part (or an effect alters it): then only a paint shows it rightly.
  QRect clippedByAncestors(bool* covered) const;
  // Puts the current frame's `part` on the screen from the server's copy; false where it cannot.
  bool drawOnServer(const QRect& part);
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
  ServerPictures _onServer;
  WId _serverWindow = 0;
  bool _serverRefused = false;
  bool _drewOnServer = false;
};
