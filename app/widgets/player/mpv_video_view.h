#pragma once

#include <atomic>

#include <QOpenGLWidget>
#include <QPointer>

struct mpv_render_context;
class MpvCore;

// Draws the frames of one libmpv core with its render API. The render context lives with this
// widget's OpenGL context: made in initializeGL, freed when either the context or the core goes.
class MpvVideoView : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit MpvVideoView(MpvCore* core, QWidget* parent = nullptr);
  ~MpvVideoView() override;

  bool hasRenderContext() const { return _render != nullptr; }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  static void onUpdate(void* context);
  void freeRender();

  QPointer<MpvCore> _core;
  mpv_render_context* _render = nullptr;
  std::atomic<bool> _updatePosted{false};
  bool _swapReported = false;
};
