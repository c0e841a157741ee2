#include "screens/trim/video_trim_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/activity_indicator.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/player/video_player.h"
#include "widgets/timeline/zoom_slider.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim/video_trim_provider.h"

namespace {

HoverIconButton* barButton(Icon icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.onTap = std::move(onTap);
  options.iconSize = 22;
  options.height = 32;
  options.width = 32;
  options.tooltip = tooltip;
  options.backgroundColor = ThemedColor(QColor(Qt::transparent));
  options.hoverColor = ThemedColor(QColor(Qt::transparent));
  auto* button = new HoverIconButton(std::move(options), parent);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

ThemedColor glyphColor(bool playing) {
  if (playing) return [](const Fh& set) { return set.secondaryText; };
  return [](const Fh& set) { return set.text; };
}

}  // namespace

VideoTrimEditor::VideoTrimEditor(QString title, OnTrimmed onTrimmed, VideoTrimProvider* provider,
                                 RestoreSize restoreSize, QWidget* parent)
    : QWidget(parent),
      _provider(provider),
      _onTrimmed(std::move(onTrimmed)),
      _restoreSize(restoreSize ? std::move(restoreSize) : RestoreSize(&toNormalSize)) {
  setObjectName(QStringLiteral("videoTrimEditor"));
  _provider->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _focusHolder = new TrimParts::FocusHolder(
      [this](int key, bool autoRepeat) { return _provider->handleKey(key, autoRepeat); }, this);
  _header = new TrimParts::Header(
      title, [this] { runUnawaited(close()); }, [this] { done(); }, this);
  column->addWidget(_header);

  // While the player opens, a cover with the spinner hides the page; the page stays laid out
  // under it so the player's view has its drawing surface from the start.
  _loadingCover = new TrimParts::ColorBox([](const Fh& set) { return set.window; }, this);
  _loadingCover->setObjectName(QStringLiteral("trimLoading"));
  _spinner = new ActivityIndicator(10, ThemeProvider::of(this).text, _loadingCover);
  _spinner->setObjectName(QStringLiteral("trimSpinner"));
  auto* centre = new QVBoxLayout(_loadingCover);
  centre->addWidget(_spinner, 0, Qt::AlignCenter);
  _failure = new QLabel(this);
  _failure->setObjectName(QStringLiteral("trimFailure"));
  _failure->setAlignment(Qt::AlignCenter);
  _failure->setWordWrap(true);
  column->addWidget(_failure, 1);

  _body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(_body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(0);
  _videoArea = new QWidget(_body);
  _videoArea->setObjectName(QStringLiteral("trimVideoArea"));
  // The view exists before the player has opened, so the player can draw into it at once.
  if (VideoPlayer* player = _provider->controller()) {
    _view = player->createView(_videoArea);
    connect(player, &VideoPlayer::changed, this, &VideoTrimEditor::layoutVideo);
  }
  bodyColumn->addWidget(_videoArea, 1);

  auto* bar = new TrimParts::ColorBox([](const Fh& set) { return set.background; }, _body, 0.6, 0.6);
  bar->setObjectName(QStringLiteral("trimButtonBar"));
  bar->setFixedHeight(40);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(4);
  _readout = new TrimParts::TimeReadout(_provider, bar);
  row->addWidget(_readout);
  row->addStretch(1);
  _prev = barButton(Icon::code(983774), QStringLiteral("Previous frame (←)"),
                    [this] { runUnawaited(_provider->toPrevFrame()); }, bar);
  _play = barButton(Icon::code(59791), QStringLiteral("Play/Pause (Space)"), [this] { _provider->togglePlay(); }, bar);
  _next = barButton(Icon::code(983772), QStringLiteral("Next frame (→)"),
                    [this] { runUnawaited(_provider->toNextFrame()); }, bar);
  row->addWidget(_prev);
  row->addWidget(_play);
  row->addWidget(_next);
  row->addStretch(1);
  _marker = barButton(Icon::code(62975), QStringLiteral("Add Marker (M)"),
                      [this] { _provider->addMarker(_provider->position()); }, bar);
  row->addWidget(_marker);
  _zoom = new ZoomSlider(_provider->timeline(), bar);
  _zoom->setFocusPolicy(Qt::NoFocus);
  row->addWidget(_zoom);
  bodyColumn->addWidget(bar);

  TrimParts::Timeline::Style style;
  style.height = 150;
  style.spareWidth = 500;
  style.clipBar = true;
  style.trimArea = {59, 50, true};
  _timeline = new TrimParts::Timeline(_provider, style, nullptr, _body);
  bodyColumn->addWidget(_timeline);
  _bottomBar = new TrimParts::BottomBar(_provider, _body);
  bodyColumn->addWidget(_bottomBar);
  column->addWidget(_body, 1);

  connect(_provider, &TrimProviderBase::changed, this, &VideoTrimEditor::rebuild);
  connect(_provider, &TrimProviderBase::focusRequested, this, &VideoTrimEditor::takeFocus);
  rebuild();
}

VideoTrimEditor::~VideoTrimEditor() {
  // The clock stops and the player goes before the widgets that show it.
  disconnect(_provider, nullptr, this, nullptr);
  _provider->dispose();
}

QWidget* VideoTrimEditor::focusHolder() const { return _focusHolder; }

QString VideoTrimEditor::timeText() const { return _readout->text(); }

void VideoTrimEditor::rebuild() {
  const bool loading = _provider->isLoading();
  const bool failed = _provider->failure().has_value();
  _header->setDoneVisible(!loading && !failed);
  _loadingCover->setVisible(loading && !failed);
  if (_loadingCover->isVisible()) {
    _loadingCover->setGeometry(rect());
    _loadingCover->raise();
  }
  _failure->setVisible(failed);
  _body->setVisible(!failed);
  if (failed) {
    const Fh& set = ThemeProvider::of(this);
    _failure->setText(*_provider->failure());
    _failure->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(set.secondaryText.name()));
  }
  if (loading || failed) return;
  const bool playing = _provider->isPlaying();
  _play->setIcon(Icon::code(playing ? 59596 : 59791));
  for (HoverIconButton* button : {_prev, _next, _marker}) button->setIconColor(glyphColor(playing));
  _provider->setViewWidth(window() ? window()->width() : width());
  _readout->update();
  _timeline->refresh();
  _bottomBar->refresh();
  layoutVideo();
}

void VideoTrimEditor::layoutVideo() {
  if (!_view || !_provider->controller()) return;
  // The picture at the player's aspect ratio, 350 high (less when there is no room), centred.
  const double ratio = _provider->controller()->aspectRatio();
  const double height = std::max(0.0, std::min(350.0, _videoArea->height() - 16.0));
  const double width = std::min(height * ratio, _videoArea->width() - 16.0);
  const QRect target(int((_videoArea->width() - width) / 2), int((_videoArea->height() - height) / 2), int(width),
                     int(height));
  if (_view->geometry() != target) _view->setGeometry(target);
}

void VideoTrimEditor::resizeEvent(QResizeEvent*) {
  _focusHolder->move(0, 0);
  _loadingCover->setGeometry(rect());
  layoutVideo();
}

void VideoTrimEditor::showEvent(QShowEvent*) {
  takeFocus();
  // The layer that shows the page moves the focus once it is shown; the keys belong here.
  QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void VideoTrimEditor::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), ThemeProvider::of(this).window); }

void VideoTrimEditor::takeFocus() {
  if (!_focusHolder->hasFocus()) _focusHolder->setFocus(Qt::OtherFocusReason);
}

void VideoTrimEditor::done() {
  if (_onTrimmed) _onTrimmed(_provider->start(), _provider->end());
}

QCoro::Task<void> VideoTrimEditor::close() {
  if (_closing) co_return;
  _closing = true;
  QPointer<VideoTrimEditor> self(this);
  _provider->stop();
  QCoro::Task<void> restore = _restoreSize();
  co_await std::move(restore);
  if (self) closeDialog(self);
}
