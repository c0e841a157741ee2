#pragma once

#include <chrono>
#include <functional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class HoverIconButton;
class QLabel;
class VideoTrimProvider;
class ZoomSlider;
namespace TrimParts {
class BottomBar;
class FocusHolder;
class Header;
class TimeReadout;
class Timeline;
}  // namespace TrimParts

// The video trim editor page: the video, the frame and play buttons, the timeline with the
// range box and markers, and the start and end fields. "Done" hands the range to `onTrimmed`
// (the opener closes the page); "Close" restores the window size and closes it with nothing.
class VideoTrimEditor : public QWidget {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;
  using OnTrimmed = std::function<void(Duration start, Duration end)>;
  using RestoreSize = std::function<QCoro::Task<void>()>;

  // Takes the state holder (it lives and goes with the page). `restoreSize` defaults to the
  // window's normal size.
  VideoTrimEditor(QString title, OnTrimmed onTrimmed, VideoTrimProvider* provider, RestoreSize restoreSize = {},
                  QWidget* parent = nullptr);
  ~VideoTrimEditor() override;

  VideoTrimProvider* provider() const { return _provider; }
  TrimParts::Timeline* timeline() const { return _timeline; }
  TrimParts::BottomBar* bottomBar() const { return _bottomBar; }
  QWidget* focusHolder() const;
  QString timeText() const;

  QCoro::Task<void> close();
  void done();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void layoutVideo();
  void takeFocus();

  VideoTrimProvider* _provider;
  OnTrimmed _onTrimmed;
  RestoreSize _restoreSize;
  TrimParts::FocusHolder* _focusHolder;
  TrimParts::Header* _header;
  QWidget* _loadingCover;
  QWidget* _spinner;
  QLabel* _failure;
  QWidget* _body;
  QWidget* _videoArea;
  QPointer<QWidget> _view;
  TrimParts::TimeReadout* _readout;
  HoverIconButton* _prev;
  HoverIconButton* _play;
  HoverIconButton* _next;
  HoverIconButton* _marker;
  ZoomSlider* _zoom;
  TrimParts::Timeline* _timeline;
  TrimParts::BottomBar* _bottomBar;
  bool _closing = false;
};
