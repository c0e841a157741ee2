/*
 * Draws a libmpv core's frames into an OpenGL widget. Once the context is ready, initializeGL
 * creates the render context and marks the core as attached, which MpvVideoPlayer::open may be
 * waiting for. From then on libmpv announces frames through onUpdate, which queues a repaint, and
 * paintGL renders into the widget's framebuffer.
 */
#include "widgets/player/mpv_video_view.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mpv/render_gl.h>

#include "widgets/player/mpv_core.h"

namespace {

void* procAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

MpvVideoView::MpvVideoView(MpvCore* core, QWidget* parent) : QOpenGLWidget(parent), _core(core) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (core) connect(core, &MpvCore::aboutToDestroy, this, &MpvVideoView::freeRender);
}

// Freed before the members and the base class go, since freeRender needs both _core and the
// widget's OpenGL context.
MpvVideoView::~MpvVideoView() { freeRender(); }

void MpvVideoView::initializeGL() {
  // A new context (the widget moved to another window) gets a new render context.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MpvVideoView::freeRender, Qt::UniqueConnection);
  if (_render || !_core || !_core->handle()) return;
  mpv_opengl_init_params glInit{&procAddress, nullptr};
  const char* api = MPV_RENDER_API_TYPE_OPENGL;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(api)},
      {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  // On failure the core stays unattached and paintGL keeps clearing to black.
  if (mpv_render_context_create(&_render, _core->handle(), params) < 0) {
    _render = nullptr;
    return;
  }
  mpv_render_context_set_update_callback(_render, &MpvVideoView::onUpdate, this);
  // initializeGL can run again for a new context, but one connection serves them all because the
  // lambda reads _render at each swap.
  if (!_swapReported) {
    _swapReported = true;
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
      if (_render) mpv_render_context_report_swap(_render);
    });
  }
  _core->setRenderAttached(true);
}

void MpvVideoView::onUpdate(void* context) {
  auto* view = static_cast<MpvVideoView*>(context);
  // libmpv may call from its own threads, so the repaint is queued to the widget's thread. Three
  // calls before the event loop gets there post one update; the flag is cleared before update() so
  // that a later frame posts again.
  if (!view->_updatePosted.exchange(true)) {
    QMetaObject::invokeMethod(view, [view] {
      view->_updatePosted = false;
      view->update();
    }, Qt::QueuedConnection);
  }
}

void MpvVideoView::paintGL() {
  if (!_render) {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // Widget sizes are in logical pixels, the framebuffer's in device pixels: 800 by 450 at ratio
  // 1.5 renders 1200 by 675.
  const qreal ratio = devicePixelRatioF();
  mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
  int flipY = 1;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
      {MPV_RENDER_PARAM_FLIP_Y, &flipY},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context_render(_render, params);
}

void MpvVideoView::freeRender() {
  // The destructor, the core and the context can each get here, so a repeated call must do
  // nothing.
  if (!_render) return;
  // libmpv needs the same OpenGL context current while it lets go of its objects.
  // The core's output lets go of the context first, so the file plays on without a picture.
  if (_core) _core->setRenderAttached(false);
  const bool current = context() && context()->isValid();
  if (current) makeCurrent();
  mpv_render_context_set_update_callback(_render, nullptr, nullptr);
  mpv_render_context_free(_render);
  _render = nullptr;
  if (current) doneCurrent();
}
