#pragma once

#include <chrono>
#include <functional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AudioTrimProvider;
class HoverIconButton;
class QLabel;
class ZoomSlider;
namespace TrimParts {
class BottomBar;
class FocusHolder;
class Header;
class TimeReadout;
class Timeline;
}  // namespace TrimParts

// The audio trim editor page: the cover, the rewind, play and skip buttons, the timeline with
// the waveform, the range box and markers, and the start and end fields. "Done" hands the range
// to `onTrimmed` (the opener closes the page); "Close" restores the window size and closes it.
class AudioTrimEditor : public QWidget {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;
  using OnTrimmed = std::function<void(Duration start, Duration end)>;
  using RestoreSize = std::function<QCoro::Task<void>()>;

  // Takes the state holder (it lives and goes with the page).
  AudioTrimEditor(OnTrimmed onTrimmed, AudioTrimProvider* provider, RestoreSize restoreSize = {},
                  QWidget* parent = nullptr);
  ~AudioTrimEditor() override;

  AudioTrimProvider* provider() const { return _provider; }
  TrimParts::Timeline* timeline() const { return _timeline; }
  TrimParts::BottomBar* bottomBar() const { return _bottomBar; }
  QWidget* focusHolder() const;
  QString timeText() const;

  QCoro::Task<void> close();
  void done();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void takeFocus();

  AudioTrimProvider* _provider;
  OnTrimmed _onTrimmed;
  RestoreSize _restoreSize;
  TrimParts::FocusHolder* _focusHolder;
  TrimParts::Header* _header;
  QWidget* _cover;
  QLabel* _failure;
  QWidget* _waveform;
  TrimParts::TimeReadout* _readout;
  HoverIconButton* _rewind;
  HoverIconButton* _play;
  HoverIconButton* _skip;
  HoverIconButton* _marker;
  ZoomSlider* _zoom;
  TrimParts::Timeline* _timeline;
  TrimParts::BottomBar* _bottomBar;
  bool _closing = false;
};
