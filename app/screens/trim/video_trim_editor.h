#pragma once

#include <QPointer>

#include "screens/trim/trim_editor_page.h"

class VideoTrimProvider;

// The video trim editor page: the video, the frame and play buttons, the timeline with the
// range box and markers, and the start and end fields.
class VideoTrimEditor : public TrimEditorPage {
  Q_OBJECT

 public:
  // Takes the state holder (it lives and goes with the page). `restoreSize` defaults to the
  // window's normal size.
  VideoTrimEditor(QString title, OnTrimmed onTrimmed, VideoTrimProvider* provider, RestoreSize restoreSize = {},
                  QWidget* parent = nullptr);
  ~VideoTrimEditor() override;

  VideoTrimProvider* provider() const { return _provider; }
  // The player's picture (null without a player).
  QWidget* videoView() const { return _view; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutVideo();

  VideoTrimProvider* _provider;
  QWidget* _loadingCover;
  QWidget* _spinner;
  QWidget* _body;
  QWidget* _videoArea;
  QPointer<QWidget> _view;
};
