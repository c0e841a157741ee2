#include "screens/trim/video_trim_editor.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/activity_indicator.h"
#include "widgets/icons.h"
#include "widgets/player/video_player.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim/video_trim_provider.h"

VideoTrimEditor::VideoTrimEditor(QString title, OnTrimmed onTrimmed, VideoTrimProvider* provider,
                                 RestoreSize restoreSize, QWidget* parent)
    : TrimEditorPage(title, provider, std::move(onTrimmed), std::move(restoreSize), parent), _provider(provider) {
  setObjectName(QStringLiteral("videoTrimEditor"));

  // While the player opens, a cover with the spinner hides the page; the page stays laid out
  // under it so the player's view has its drawing surface from the start.
  _loadingCover = new TrimParts::ColorBox([](const Fh& set) { return set.window; }, this);
  _loadingCover->setObjectName(QStringLiteral("trimLoading"));
  _spinner = new ActivityIndicator(10, ThemeProvider::of(this).text, _loadingCover);
  _spinner->setObjectName(QStringLiteral("trimSpinner"));
  auto* centre = new QVBoxLayout(_loadingCover);
  centre->addWidget(_spinner, 0, Qt::AlignCenter);
  column()->addWidget(makeFailureLabel(), 1);

  _body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(_body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(0);
  _videoArea = new QWidget(_body);
  _videoArea->setObjectName(QStringLiteral("trimVideoArea"));
  // The picture follows the area's own size: a page shown after its player opened gets that
  // size only when it is shown.
  _videoArea->installEventFilter(this);
  // The view exists before the player has opened, so the player can draw into it at once.
  if (VideoPlayer* player = _provider->controller()) {
    _view = player->createView(_videoArea);
    connect(player, &VideoPlayer::changed, this, &VideoTrimEditor::layoutVideo);
  }
  bodyColumn->addWidget(_videoArea, 1);
  bodyColumn->addWidget(makeButtonBar(
      _body,
      {Icon::code(983774), QStringLiteral("Previous frame (←)"), [this] { runUnawaited(_provider->toPrevFrame()); }},
      {Icon::code(983772), QStringLiteral("Next frame (→)"), [this] { runUnawaited(_provider->toNextFrame()); }}));

  TrimParts::Timeline::Style style;
  style.height = 150;
  style.spareWidth = 500;
  style.clipBar = true;
  style.trimArea = {59, 50, true};
  addTimeline(bodyColumn, style, nullptr, _body);
  column()->addWidget(_body, 1);
  follow();
}

VideoTrimEditor::~VideoTrimEditor() {
  // The clock stops and the player goes before the widgets that show it.
  disconnect(_provider, nullptr, this, nullptr);
  _provider->dispose();
}

void VideoTrimEditor::rebuild() {
  const bool loading = _provider->isLoading();
  const bool failed = showFailure();
  _header->setDoneVisible(!loading && !failed);
  _loadingCover->setVisible(loading && !failed);
  if (_loadingCover->isVisible()) {
    _loadingCover->setGeometry(rect());
    _loadingCover->raise();
  }
  _body->setVisible(!failed);
  if (loading || failed) return;
  refreshParts();
  layoutVideo();
}

void VideoTrimEditor::layoutVideo() {
  if (!_view || !_provider->controller()) return;
  // The picture at the player's aspect ratio, 350 high (smaller when there is no room, in both
  // directions alike), centred with an 8 inset.
  const double ratio = _provider->controller()->aspectRatio();
  double height = std::max(0.0, std::min(350.0, _videoArea->height() - 16.0));
  double width = height * ratio;
  const double room = std::max(0.0, _videoArea->width() - 16.0);
  if (width > room) {
    width = room;
    height = ratio > 0 ? room / ratio : 0;
  }
  const QRect target(int((_videoArea->width() - width) / 2), int((_videoArea->height() - height) / 2), int(width),
                     int(height));
  if (_view->geometry() != target) _view->setGeometry(target);
}

bool VideoTrimEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _videoArea && event->type() == QEvent::Resize) layoutVideo();
  return TrimEditorPage::eventFilter(watched, event);
}

void VideoTrimEditor::resizeEvent(QResizeEvent* event) {
  TrimEditorPage::resizeEvent(event);
  _focusHolder->move(0, 0);
  _loadingCover->setGeometry(rect());
  layoutVideo();
}
