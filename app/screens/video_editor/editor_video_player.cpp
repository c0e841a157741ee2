#include "screens/video_editor/editor_video_player.h"

#include <algorithm>
#include <cmath>

#include <QPalette>

#include "providers/video_editor_provider.h"
#include "screens/video_editor/crop_area.h"
#include "screens/video_editor/import_card.h"
#include "widgets/player/video_clip_player.h"
#include "widgets/player/video_player.h"

namespace PlaygroundUi {

namespace {

using PlaygroundRects::Form;

const QString kVideo = QStringLiteral("veVideo");

QRect snapped(const QRectF& r) {
  return QRect(QPoint(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top()))),
               QSize(static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height()))));
}

void setFill(QWidget* widget, bool black) {
  if (widget->autoFillBackground() == black) return;
  widget->setAutoFillBackground(black);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget->setPalette(palette);
  widget->update();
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
  _cropArea = new CropArea(provider, _frame);
  connect(&_provider, &VideoEditorProvider::changed, this, &EditorVideoPlayer::onChanged);
  connect(&_provider, &VideoEditorProvider::playerCreated, this, &EditorVideoPlayer::onPlayerCreated);
  refresh();
}

EditorVideoPlayer::~EditorVideoPlayer() = default;

QSize EditorVideoPlayer::sizeHint() const {
  return QSize(640, static_cast<int>(PlaygroundRects::kPreviewHeight) + 2 * kMargin);
}

void EditorVideoPlayer::onChanged() {
  if (_provider.shouldRebuild(kVideo)) refresh();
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
    case Form::paused:
    case Form::pausedCropped:
      frameSize = rects.preview.size();
      window = rects.preview;
      picture = QRectF(QPointF(0, 0), rects.preview.size());
      break;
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
  const bool playing = _form == Form::playing || _form == Form::playingCropped;
  // The free parts of the output frame are black; a paused picture sits on the page's ground
  // (black too when there is no picture to show).
  setFill(_frame, playing || !view);
  const QPointF corner(area.left() + (area.width() - frameSize.width()) / 2,
                       area.top() + (area.height() - frameSize.height()) / 2);
  setGeometryIfChanged(_frame, snapped(QRectF(corner, frameSize)));
  setGeometryIfChanged(_window, snapped(window));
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
    if (view) view->raise();
    if (cropShown) _cropArea->raise();
    _stackedView = view;
  }
}

void EditorVideoPlayer::resizeEvent(QResizeEvent*) { refresh(); }

}  // namespace PlaygroundUi
