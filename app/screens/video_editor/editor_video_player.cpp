#include "screens/video_editor/editor_video_player.h"

#include <algorithm>
#include <cmath>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPalette>

#include "providers/tools/video_editor_tasks.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/blur_backdrop.h"
#include "screens/video_editor/crop_area.h"
#include "screens/video_editor/import_card.h"
#include "widgets/player/video_clip_player.h"
#include "widgets/player/video_player.h"

namespace PlaygroundUi {

namespace {

using PlaygroundRects::Form;

const QString kVideo = QStringLiteral("veVideo");
const QString kBlurFill = QStringLiteral("blur");
// The blurred copy follows a playing picture this often at most.
constexpr int kBackdropEveryMs = 150;

QRect snapped(const QRectF& r) {
  return QRect(QPoint(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top()))),
               QSize(static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height()))));
}

void setFill(QWidget* widget, const QColor& color) {
  const bool filled = color.isValid();
  if (widget->autoFillBackground() == filled && (!filled || widget->palette().color(QPalette::Window) == color)) return;
  widget->setAutoFillBackground(filled);
  QPalette palette = widget->palette();
  if (filled) palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  widget->update();
}

// The picture a view shows now. A GL view's last frame is read back as drawn: drawing it again
// would take the player's next frame before its time.
QImage previewPictureOf(QWidget* view) {
  auto* gl = qobject_cast<QOpenGLWidget*>(view);
  if (!gl) return view->grab().toImage();
  if (!gl->isValid() || gl->width() < 2 || gl->height() < 2) return QImage();
  gl->makeCurrent();
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return QImage();
  const qreal ratio = gl->devicePixelRatioF();
  QImage image(static_cast<int>(gl->width() * ratio), static_cast<int>(gl->height() * ratio), QImage::Format_RGBA8888);
  QOpenGLFunctions* functions = context->functions();
  functions->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
  functions->glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  gl->doneCurrent();
  // GL rows run bottom to top.
  return image.mirrored(false, true);
}

}  // namespace

EditorVideoPlayer::EditorVideoPlayer(VideoEditorProvider& provider, QWidget* parent)
    : QWidget(parent), _provider(provider) {
  setObjectName(QStringLiteral("editorVideoPlayer"));
  _card = new ImportCard(provider, this);
  _frame = new QWidget(this);
  _frame->setObjectName(QStringLiteral("previewFrame"));
  _window = new QWidget(_frame);
  _window->setObjectName(QStringLiteral("pictureWindow"));
  _backdrop = new BlurBackdrop(_frame);
  _backdrop->hide();
  _backdrop->lower();
  _cropArea = new CropArea(provider, _frame);
  _backdropTimer.setSingleShot(true);
  connect(&_backdropTimer, &QTimer::timeout, this, &EditorVideoPlayer::takeBackdrop);
  connect(&_provider, &VideoEditorProvider::changed, this, &EditorVideoPlayer::onChanged);
  connect(&_provider, &VideoEditorProvider::playerCreated, this, &EditorVideoPlayer::onPlayerCreated);
  refresh();
}

EditorVideoPlayer::~EditorVideoPlayer() = default;

QSize EditorVideoPlayer::sizeHint() const {
  return QSize(640, static_cast<int>(PlaygroundRects::kPreviewHeight) + 2 * kMargin);
}

void EditorVideoPlayer::onChanged() {
  // The export dialog changes the padding without a key.
  if (_provider.shouldRebuild(kVideo) || _provider.paddingColor != _shownPadding) refresh();
}

void EditorVideoPlayer::setGeometryIfChanged(QWidget* widget, const QRect& geometry) {
  if (widget->geometry() != geometry) widget->setGeometry(geometry);
}

QWidget* EditorVideoPlayer::makeView(const QString& path, ClipPlayer* player, bool opening) {
  QWidget* widget = player->createView(_window);
  if (!widget) return nullptr;
  // Pointer presses reach the crop box and the page, not the picture.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget->setFocusPolicy(Qt::NoFocus);
  // The view goes with its player (also when the player fails to open).
  if (auto* clipPlayer = dynamic_cast<VideoClipPlayer*>(player)) {
    connect(&clipPlayer->player(), &QObject::destroyed, widget, &QObject::deleteLater);
  }
  // A new picture drawn: the blurred copy follows it.
  if (auto* gl = qobject_cast<QOpenGLWidget*>(widget)) {
    connect(gl, &QOpenGLWidget::frameSwapped, this, [this, gl] {
      if (gl == _current) scheduleBackdrop();
    });
  }
  _views.push_back(View{path, player, widget, opening});
  return widget;
}

QWidget* EditorVideoPlayer::viewFor(const QString& path, ClipPlayer* player) {
  for (const View& view : _views) {
    if (view.path == path && view.player == player && view.widget) return view.widget;
  }
  return makeView(path, player, false);
}

void EditorVideoPlayer::onPlayerCreated(const QString& path, ClipPlayer* player) {
  // A hidden preview could not give the view its drawing surface: the player would only wait
  // for it. Its view is then made when the clip is first shown.
  if (!isVisible()) return;
  makeView(path, player, true);
  placeOpeningViews();
  // Shown at once, so that it gets its drawing surface while the player opens.
  refresh();
}

void EditorVideoPlayer::placeOpeningViews() {
  // A speck under everything else: shown (so it is made ready to draw) but not seen.
  for (const View& view : _views) {
    if (!view.opening || !view.widget) continue;
    setGeometryIfChanged(view.widget, QRect(0, 0, 1, 1));
    view.widget->lower();
    view.widget->show();
  }
}

void EditorVideoPlayer::dropStaleViews() {
  std::erase_if(_views, [this](View& view) {
    if (view.widget && view.opening) {
      if (_provider.playerFor(view.path) == view.player) view.opening = false;
      // Still opening, unless the file was refused meanwhile.
      else if (!_provider.unplayablePaths.contains(view.path))
        return false;
    }
    const bool live = view.widget && _provider.playerFor(view.path) == view.player;
    if (!live) {
      if (_current == view.widget) _current = nullptr;
      delete view.widget.data();
    }
    return !live;
  });
}

void EditorVideoPlayer::refresh() {
  const Form previous = _form;
  _form = PlaygroundRects::formOf(_provider);
  dropStaleViews();

  const QRect area = rect().marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
  _shownPadding = _provider.paddingColor;
  if (_form == Form::importCard) {
    // A card shown again is a new card.
    if (previous != Form::importCard) _card->reset();
    for (const View& view : _views) {
      if (view.widget && !view.opening) view.widget->hide();
    }
    // Views of players still opening stay shown, a speck behind the card.
    const bool opening = std::any_of(_views.begin(), _views.end(), [](const View& v) { return v.opening; });
    setGeometryIfChanged(_frame, QRect(area.center(), QSize(1, 1)));
    setGeometryIfChanged(_window, QRect(0, 0, 1, 1));
    _cropArea->hide();
    _backdrop->hide();
    _frame->setVisible(opening);
    _frame->lower();
    placeOpeningViews();
    _card->setGeometry(QRect(area.left() + (area.width() - ImportCard::kSize) / 2,
                             area.top() + (area.height() - ImportCard::kSize) / 2, ImportCard::kSize,
                             ImportCard::kSize));
    _card->show();
    _current = nullptr;
    return;
  }
  _card->hide();

  const int index = std::clamp(_provider.currentIndex, 0, _provider.clipsManager.size() - 1);
  const ClipModel& clip = _provider.clipsManager.at(index);
  ClipPlayer* player = _provider.playerFor(clip.videoFilePath);
  QWidget* view = player ? viewFor(clip.videoFilePath, player) : nullptr;
  for (const View& other : _views) {
    if (other.widget && other.widget != view && !other.opening) other.widget->hide();
  }
  _current = view;

  const PlaygroundRects::Rects rects = PlaygroundRects::getRects(clip, _provider);
  const QSizeF box = PlaygroundRects::outputBox(_provider.aspectRatio);
  QSizeF frameSize;
  QRectF window;
  QRectF picture;
  switch (_form) {
    case Form::pausedCropped:
      // The crop is edited over the whole picture.
      frameSize = rects.preview.size();
      window = rects.preview;
      picture = QRectF(QPointF(0, 0), rects.preview.size());
      break;
    case Form::paused:
    case Form::playing:
      frameSize = box;
      window = PlaygroundRects::fitCentred(rects.preview.size(), QRectF(QPointF(0, 0), box));
      picture = QRectF(QPointF(0, 0), window.size());
      break;
    case Form::playingCropped: {
      frameSize = box;
      const PlaygroundRects::CroppedLayout layout = PlaygroundRects::croppedLayout(rects, box);
      window = layout.window;
      picture = layout.video;
      break;
    }
    case Form::importCard:
      break;
  }
  const bool outputFrame = _form != Form::pausedCropped;
  applyFill(outputFrame, view != nullptr);
  const QPointF corner(area.left() + (area.width() - frameSize.width()) / 2,
                       area.top() + (area.height() - frameSize.height()) / 2);
  setGeometryIfChanged(_frame, snapped(QRectF(corner, frameSize)));
  setGeometryIfChanged(_window, snapped(window));
  setGeometryIfChanged(_backdrop, QRect(QPoint(0, 0), _frame->size()));
  if (view) {
    setGeometryIfChanged(view, snapped(picture));
    view->show();
  }
  const bool cropShown = _form == Form::pausedCropped;
  if (cropShown) {
    setGeometryIfChanged(_cropArea, QRect(QPoint(0, 0), _frame->size()));
    // Its key may have been taken while it was hidden.
    if (!_cropArea->isVisible()) _cropArea->refresh();
  }
  _cropArea->setVisible(cropShown);
  _frame->show();
  placeOpeningViews();
  // Restacking repaints: playback asks for a refresh on every tick, so only when something moved.
  if (view != _stackedView || previous != _form) {
    _backdrop->lower();
    // A hidden view missed its player's frames (a seek made while another clip showed): shown
    // again it draws the frame its player holds now, not the one it last drew.
    if (view && view != _stackedView) view->update();
    if (view) view->raise();
    if (cropShown) _cropArea->raise();
    _stackedView = view;
  }
  if (!_backdrop->isHidden()) scheduleBackdrop();
}

void EditorVideoPlayer::applyFill(bool outputFrame, bool hasView) {
  const bool blur = outputFrame && hasView && _provider.paddingColor == kBlurFill;
  QColor color;  // none: the page's own ground around a picture whose crop is edited
  if (outputFrame) {
    const QColor padding(_provider.paddingColor);
    color = !blur && padding.isValid() ? padding : QColor(Qt::black);
  } else if (!hasView) {
    color = Qt::black;
  }
  setFill(_frame, color);
  if (!blur) {
    _backdropTimer.stop();
    if (_backdrop->hasPicture()) _backdrop->setPicture(QImage(), 0);
  }
  _backdrop->setVisible(blur);
}

void EditorVideoPlayer::scheduleBackdrop() {
  if (_backdrop->isHidden() || _backdropTimer.isActive()) return;
  const qint64 since = _backdropTaken.isValid() ? _backdropTaken.elapsed() : kBackdropEveryMs;
  _backdropTimer.start(static_cast<int>(std::max<qint64>(0, kBackdropEveryMs - since)));
}

void EditorVideoPlayer::takeBackdrop() {
  if (_backdrop->isHidden() || !_current || _provider.clipsManager.isEmpty()) return;
  _backdropTaken.restart();
  const QSizeF output = VideoEditorTasks::outputFrame(_provider.options());
  if (output.height() <= 0) return;
  // The export blurs its frame by a fixed number of its own pixels; the preview frame is smaller.
  const double sigma = VideoEditorTasks::kBlurSigma * _frame->height() / output.height();
  _backdrop->setPicture(shownPicture(), sigma);
}

QImage EditorVideoPlayer::shownPicture() const { return _current ? previewPictureOf(_current) : QImage(); }

void EditorVideoPlayer::resizeEvent(QResizeEvent*) { refresh(); }

}  // namespace PlaygroundUi
