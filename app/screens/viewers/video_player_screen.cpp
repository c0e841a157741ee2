/*
 * Shows one video across the whole window and keeps its widgets in step with a
 * VideoPlayerController. Input flows one way: keys, taps, scrubs, volume changes and pointer
 * movement are handed to the controller. Its changed signal then runs rebuild(), which reads the
 * state back into the icons, slider, pickers, fade, cursor and picture geometry. The constructor
 * depends on its order: the controller first, then the picture and the bars that use it, then the
 * signal connections and a first rebuild(), with the controller's start() last.
 */
#include "screens/viewers/video_player_screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWindow>

#include "providers/theme_provider.h"
#include "screens/viewers/one_shot_timer.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_progress_indicator.h"
#include "screens/viewers/viewer_window.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_back_button.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/player/player_factory.h"
#include "widgets/player/video_player.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"
#include "widgets/text_label.h"
#include "widgets/timeline/thin_slider.h"
#include "widgets/toast.h"

namespace {

// A bar filled with one colour of the set.
class Bar : public QWidget {
 public:
  Bar(ThemedColor color, QWidget* parent) : QWidget(parent), _color(std::move(color)) {}

 protected:
  // The colour is resolved at each paint and not kept, so a repaint is enough to pick up a changed
  // theme.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _color.resolve(ThemeProvider::of(this))); }

 private:
  ThemedColor _color;
};

// The black picture area: it centres the view and shows why there is no picture.
class PictureArea : public QWidget {
 public:
  PictureArea(VideoPlayerController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // failure() is dereferenced below, so it must be tested first; without a failure the area
    // stays plain black behind the view.
    if (_controller && _controller->failure()) {
      QFont font = p.font();
      font.setPixelSize(16);
      p.setFont(font);
      p.setPen(QColor(255, 255, 255, 0xB3));
      p.drawText(rect(), Qt::AlignCenter, *_controller->failure());
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && _controller) _controller->playOrPause();
  }

 private:
  // Becomes null by itself if the controller is destroyed first, which is why both handlers test
  // it.
  QPointer<VideoPlayerController> _controller;
};

// The time readout: the position, then " / " and the duration in the secondary colour,
// right-aligned in 150.
class TimeReadout : public QWidget {
 public:
  explicit TimeReadout(VideoPlayerController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
    // The fixed width keeps the neighbours in the row from shifting as the number of digits
    // changes.
    setFixedSize(150, 20);
  }

  QString text() const {
    if (!_controller) return QString();
    return _controller->positionText() + QStringLiteral(" / ") + _controller->durationText();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_controller) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Fh& set = ThemeProvider::of(this);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    const QString position = _controller->positionText();
    const QString rest = QStringLiteral(" / ") + _controller->durationText();
    const QFontMetricsF metrics(font);
    // Both widths are measured first because the text is laid out from the right edge: with a rest
    // 50 wide and a position 40 wide, the rest starts at 150 - 50 = 100 and the position at 60.
    const double restWidth = metrics.horizontalAdvance(rest);
    const double positionWidth = metrics.horizontalAdvance(position);
    const QRectF area(rect());
    p.setPen(set.secondaryText);
    p.drawText(QRectF(area.right() - restWidth, 0, restWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, rest);
    p.setPen(set.text);
    p.drawText(QRectF(area.right() - restWidth - positionWidth, 0, positionWidth, area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, position);
  }

 private:
  QPointer<VideoPlayerController> _controller;
};

// The button is returned without a parent; it gets one when the layout it is added to becomes part
// of the bottom bar's layout.
HoverIconButton* iconButton(Icon icon, const QString& tooltip, std::function<void()> onTap) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.onTap = std::move(onTap);
  options.iconSize = 22;
  options.height = 32;
  options.width = 32;
  options.tooltip = tooltip;
  options.backgroundColor = ThemedColor(QColor(Qt::transparent));
  return new HoverIconButton(std::move(options));
}

}  // namespace

// The null window makes the other constructor create an AppViewerWindow around this screen, which
// cannot be named as a finished object here.
VideoPlayerScreen::VideoPlayerScreen(QString path, QWidget* parent)
    : VideoPlayerScreen(path, PlayerFactory::createVideoPlayer(), std::make_unique<QtOneShotTimer>(), nullptr,
                        parent) {}

VideoPlayerScreen::VideoPlayerScreen(QString path, std::unique_ptr<VideoPlayer> player,
                                     std::unique_ptr<OneShotTimer> hideTimer, std::shared_ptr<ViewerWindow> window,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("videoPlayerScreen"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, mouseMoveEvent() would be called only while a button is held down.
  setMouseTracking(true);
  if (!window) window = std::make_shared<AppViewerWindow>(this);
  // Taken before the move below, after which `player` is null; the controller owns the player from
  // then on.
  VideoPlayer* rawPlayer = player.get();
  _controller = new VideoPlayerController(path, std::move(player), std::move(hideTimer), std::move(window), this);

  // Created before the bars, so they are stacked above it and can cover its edges.
  _picture = new PictureArea(_controller, this);
  // Without a player _view stays null, and layoutPicture() then places only the picture area and
  // the bars.
  if (rawPlayer) _view = rawPlayer->createView(_picture);
  buildBars(path);

  // Must exist before the first rebuild(), whose updateFade() uses it.
  _fade = new QVariantAnimation(this);
  _fade->setDuration(100);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _topFade->setOpacity(value.toDouble());
    _bottomFade->setOpacity(value.toDouble());
  });

  connect(_controller, &VideoPlayerController::changed, this, &VideoPlayerScreen::rebuild);
  QPointer<VideoPlayerScreen> self(this);
  // The close button only calls the controller's close(); the screen itself is taken down here,
  // once the controller asks for it.
  connect(_controller, &VideoPlayerController::closeRequested, this, [self] {
    if (self) closeDialog(self);
  });
  // Signals sent before the connections above were not seen, so the first state is read directly.
  rebuild();
  // Comes last so that a signal sent at once by start() already finds its handler. The constructor
  // does not wait for the task to finish.
  runUnawaited(_controller->start());
}

// Takes off the filter that showEvent() installed; the pointer is null if that window has already
// gone.
VideoPlayerScreen::~VideoPlayerScreen() {
  if (_watchedWindow) _watchedWindow->removeEventFilter(this);
}

// Needs _controller to be set, because the progress bar takes its player and the connections use
// it as receiver. Must run before rebuild(), which uses the buttons, slider and readout without
// null checks.
void VideoPlayerScreen::buildBars(const QString& path) {
  _topBar = new Bar([](const Fh& set) { return set.window; }, this);
  _topBar->setObjectName(QStringLiteral("videoPlayerTopBar"));
  // Each bar needs its own effect: an effect belongs to one widget at a time, and installing it on
  // a second would remove it from the first.
  _topFade = new QGraphicsOpacityEffect(_topBar);
  _topFade->setOpacity(1);
  _topBar->setGraphicsEffect(_topFade);
  auto* close = new MyBackButton(QStringLiteral("Close"), [this] { runUnawaited(_controller->close()); }, _topBar);
  close->setObjectName(QStringLiteral("videoPlayerClose"));
  auto* title = new TextLabel(QFileInfo(path).fileName(), TextStyle{18, 400, 0, std::nullopt},
                              [](const Fh& set) { return set.text; }, _topBar);
  title->setObjectName(QStringLiteral("videoPlayerTitle"));
  title->setAlignment(Qt::AlignCenter);
  auto* topRow = new QHBoxLayout(_topBar);
  topRow->setContentsMargins(20, 0, 20, 8);
  topRow->setSpacing(10);
  topRow->addWidget(close, 0, Qt::AlignBottom);
  topRow->addWidget(title, 1, Qt::AlignBottom);
  // Offsets the close button on the left, which would otherwise push the centred title to the
  // right of the bar's middle.
  topRow->addSpacing(80);

  _bottomBar = new Bar([](const Fh& set) { return set.background; }, this);
  _bottomBar->setObjectName(QStringLiteral("videoPlayerBottomBar"));
  _bottomFade = new QGraphicsOpacityEffect(_bottomBar);
  _bottomFade->setOpacity(1);
  _bottomBar->setGraphicsEffect(_bottomFade);
  auto* column = new QVBoxLayout(_bottomBar);
  column->setContentsMargins(0, 3, 0, 0);
  column->setSpacing(0);
  _progress = new VideoProgressIndicator(_controller->player(), VideoProgressIndicator::Colors{}, true, _bottomBar);
  connect(_progress, &VideoProgressIndicator::scrubbed, _controller, &VideoPlayerController::seekToFraction);
  column->addWidget(_progress);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(10, 4, 20, 4);
  row->setSpacing(6);
  row->addWidget(iconButton(StockIcon::replay5, QStringLiteral("5s back"),
                            [this] { _controller->seekBy(-VideoPlayerController::kStep); }));
  _playButton = iconButton(StockIcon::play, QStringLiteral("Play/Pause (Space)"), [this] { _controller->playOrPause(); });
  row->addWidget(_playButton);
  row->addWidget(iconButton(StockIcon::forward5, QStringLiteral("5s forward"),
                            [this] { _controller->seekBy(VideoPlayerController::kStep); }));
  // A nested row holds the pickers' place after the forward button, so pickers made later by
  // rebuildPickers() do not end up behind the volume slider.
  _pickerRow = new QHBoxLayout;
  _pickerRow->setContentsMargins(8, 0, 0, 0);
  _pickerRow->setSpacing(8);
  row->addLayout(_pickerRow);
  row->addStretch(1);
  _timeReadout = new TimeReadout(_controller, _bottomBar);
  row->addWidget(_timeReadout);
  _volumeButton = iconButton(StockIcon::volumeUp, QStringLiteral("Volume"), [this] { _controller->cycleVolume(); });
  row->addWidget(_volumeButton);
  _volumeSlider = new ThinSlider(0, 1, 10, ThinSlider::Style{}, _bottomBar);
  _volumeSlider->setFixedSize(80, 20);
  connect(_volumeSlider, &ThinSlider::valueChangedByUser, _controller, &VideoPlayerController::setVolume);
  row->addWidget(_volumeSlider);
  column->addLayout(row);
  column->addStretch(1);
}

AudioTracksPopUp* VideoPlayerScreen::audioPicker() const { return _audioPicker; }

AudioTracksPopUp* VideoPlayerScreen::subtitlePicker() const { return _subtitlePicker; }

// The member is a plain QWidget pointer because TimeReadout is local to this source; the cast
// holds since buildBars() assigns nothing else to it.
QString VideoPlayerScreen::timeText() const { return static_cast<TimeReadout*>(_timeReadout)->text(); }

// The fade sets both effects to the same value, so the top one speaks for both.
double VideoPlayerScreen::barsOpacity() const { return _topFade->opacity(); }

// Runs on each changed signal, so it must be cheap to repeat: rebuildPickers() and updateFade()
// leave early when what they depend on is the same as last time.
void VideoPlayerScreen::rebuild() {
  const bool playing = _controller->isPlaying();
  _playButton->setIcon(playing ? StockIcon::pause : StockIcon::play);
  const double volume = _controller->volume();
  _volumeButton->setIcon(VideoPlayerController::volumeIcon(volume));
  // During a drag the user's hand leads; writing the controller's value back would pull the handle
  // away from the pointer.
  if (!_volumeSlider->isDragging()) _volumeSlider->setValue(volume);
  if (_controller->failure()) _progress->stopWaiting();
  rebuildPickers();
  updateFade();
  setCursor(_controller->pointerVisible() ? Qt::ArrowCursor : Qt::BlankCursor);
  // The aspect ratio becomes known only when the player is initialized, so the picture is fitted
  // again here and not just on a resize.
  layoutPicture();
  // The readout and the picture area read the controller while painting, so they need only a
  // repaint, not new values.
  _timeReadout->update();
  _picture->update();
}

// Makes the pickers again when a track count or a choice differs from the last build. The
// remembered counts start at -1, which no list can have, so the first call gets past the test even
// without tracks.
void VideoPlayerScreen::rebuildPickers() {
  const int audioCount = int(_controller->audioTracks().size());
  const int subtitleCount = int(_controller->subtitleTracks().size());
  if (audioCount == _pickerAudioCount && subtitleCount == _pickerSubtitleCount &&
      _controller->audioChoice() == _pickerAudioChoice && _controller->subtitleChoice() == _pickerSubtitleChoice) {
    return;
  }
  _pickerAudioCount = audioCount;
  _pickerSubtitleCount = subtitleCount;
  _pickerAudioChoice = _controller->audioChoice();
  _pickerSubtitleChoice = _controller->subtitleChoice();
  // The pickers have no value of their own: they are made again with the new choice.
  if (_subtitlePicker) _subtitlePicker->deleteLater();
  // deleteLater() waits for the event loop, so a picker whose own callback led here is not
  // destroyed while that callback still runs. If no new picker replaces it, the QPointer becomes
  // null when the old one goes.
  if (_audioPicker) _audioPicker->deleteLater();
  QPointer<VideoPlayerController> controller(_controller);
  // Subtitles are added before audio and both are made again together, so their order in the row
  // stays the same whichever of them changed.
  if (subtitleCount > 0) {
    _subtitlePicker = new AudioTracksPopUp(
        _controller->subtitleChoice(),
        [controller](const QVariantMap& track) {
          if (controller) controller->chooseSubtitleTrack(track);
        },
        true, _controller->subtitleTracks(), StockIcon::subtitles, _bottomBar);
    _subtitlePicker->setObjectName(QStringLiteral("subtitlePicker"));
    // Space and the arrows stay with the screen after a choice.
    _subtitlePicker->button()->setFocusPolicy(Qt::NoFocus);
    _pickerRow->addWidget(_subtitlePicker);
  }
  if (audioCount > 0) {
    _audioPicker = new AudioTracksPopUp(
        _controller->audioChoice(),
        [controller](const QVariantMap& track) {
          if (controller) controller->chooseAudioTrack(track);
        },
        true, _controller->audioTracks(), StockIcon::audioTrack, _bottomBar);
    _audioPicker->setObjectName(QStringLiteral("audioPicker"));
    _audioPicker->button()->setFocusPolicy(Qt::NoFocus);
    _pickerRow->addWidget(_audioPicker);
  }
}

// Starts a fade only when the wanted visibility flips. _fadeTarget begins as true, matching the
// opacity of 1 set in buildBars(), so bars that are visible from the start do not animate.
void VideoPlayerScreen::updateFade() {
  const bool visible = _controller->controlsVisible();
  if (visible == _fadeTarget) return;
  _fadeTarget = visible;
  _fade->stop();
  // Starting from the present opacity avoids a jump when a fade is reversed halfway: if the bars
  // have faded to 0.4 and must show again, they run from 0.4 to 1.
  _fade->setStartValue(_topFade->opacity());
  _fade->setEndValue(visible ? 1.0 : 0.0);
  _fade->start();
}

void VideoPlayerScreen::layoutPicture() {
  // The picture area fills the whole screen, under the bars too, so black remains where they fade
  // out; only the view inside it is kept between them.
  _picture->setGeometry(rect());
  _topBar->setGeometry(0, 0, width(), kTopBarHeight);
  _bottomBar->setGeometry(0, height() - kBottomBarHeight, width(), kBottomBarHeight);
  if (!_view) return;
  // The picture at the video's aspect ratio (1 until it is known), as large as fits between the
  // bars, centred there: under a bar its edge would be cut off whenever the controls show.
  const QRect room = rect().adjusted(0, kTopBarHeight, 0, -kBottomBarHeight);
  // At a height of 130 or less (70 + 60) nothing is left between the bars, and the view keeps its
  // last geometry.
  if (room.isEmpty()) return;
  VideoPlayer* player = _controller->player();
  const double ratio = player && player->isInitialized() ? player->aspectRatio() : 1.0;
  // Fits by width first and by height if that is too tall. In a 1280x850 screen the room is
  // 1280x720: a 4:3 video would be 960 high, so it becomes 960x720 at left 160, top 70. A 2:1
  // video stays 1280x640 and is centred at top 110.
  QSizeF fitted(room.width(), room.width() / ratio);
  if (fitted.height() > room.height()) fitted = QSizeF(room.height() * ratio, room.height());
  const QRect target(room.left() + int((room.width() - fitted.width()) / 2),
                     room.top() + int((room.height() - fitted.height()) / 2), int(std::round(fitted.width())),
                     int(std::round(fitted.height())));
  // rebuild() comes here often, so the view is touched only when its place really changes.
  if (_view->geometry() != target) _view->setGeometry(target);
}

void VideoPlayerScreen::resizeEvent(QResizeEvent*) { layoutPicture(); }

// Can run more than once: focus and the window filter are renewed at each show, the check for a
// missing file is made once.
void VideoPlayerScreen::showEvent(QShowEvent*) {
  setFocus(Qt::OtherFocusReason);
  // The layer that shows the screen moves the focus once it is shown; the keys belong here.
  QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
  // Every pointer movement over the screen counts, whichever child is under it: they are seen
  // where the window receives them (widgets without tracking never get plain moves).
  QWindow* handle = window()->windowHandle();
  // The native window can differ at a later show. The filter then moves to the new one, so that
  // the old window no longer reports to this screen.
  if (handle && handle != _watchedWindow) {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = handle;
    handle->installEventFilter(this);
  }
  // Set before the check is queued, so showing the screen again cannot queue a second message.
  if (_missingChecked) return;
  _missingChecked = true;
  // After the first frame has been drawn.
  QPointer<VideoPlayerScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && !QFileInfo::exists(self->_controller->path())) showErrorMessage(self, QStringLiteral("File not found!"));
  });
}

// A move that reaches the screen itself also passes through eventFilter(), so pointerMoved() may
// run twice for one movement.
void VideoPlayerScreen::mouseMoveEvent(QMouseEvent*) { _controller->pointerMoved(); }

void VideoPlayerScreen::keyPressEvent(QKeyEvent* event) {
  // A key the controller does not take goes to the base class, which ignores it and so lets the
  // parent widget have it.
  if (!_controller->handleKey(event->key(), event->isAutoRepeat())) QWidget::keyPressEvent(event);
}

bool VideoPlayerScreen::eventFilter(QObject* watched, QEvent* event) {
  // The filter stays installed while the screen is hidden, hence the visibility test.
  if (watched == _watchedWindow && event->type() == QEvent::MouseMove && isVisible()) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    QWidget* under = window()->childAt(at);
    // childAt() gives the topmost widget, so movement over something that covers the screen, such
    // as a dialog in the same window, does not count.
    if (under && (under == this || isAncestorOf(under))) _controller->pointerMoved();
  }
  // The filter only observes: returning true would keep the moves from every widget in the window.
  return false;
}
