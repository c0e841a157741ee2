/*
 * Draws a small audio card on a transparent widget and turns clicks, keys and slider moves into
 * calls on the controller. The controller's changed signal, the entrance animation and resizes all
 * lead to rebuild, which places the child widgets and asks for a repaint. Placing, painting and
 * hit testing share cardRect and coverRect, so the entrance value shifts everything together.
 * Escape, the pill and a press outside the card all end in closeCard.
 */
#include "screens/viewers/audio_player_screen.h"

#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "providers/theme_provider.h"
#include "screens/viewers/audio_player_controller.h"
#include "screens/viewers/close_pill.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dialog_box.h"
#include "widgets/icons.h"
#include "widgets/overlay_layer.h"
#include "widgets/player/audio_player.h"
#include "widgets/player/player_factory.h"
#include "widgets/squircle_border.h"
#include "widgets/timeline/thin_slider.h"
#include "widgets/toast.h"

namespace {

constexpr int kPlayerPadding = 10;
constexpr int kSideMargin = 20;
constexpr int kTopMargin = 50;
constexpr int kSliderWidth = 270;
// Measured from the card's top: 10 + 50 + 14 puts the slider at 74, and its height of 16 plus the
// padding makes the card 100 high. That 16 has to match the height given to setFixedSize in the
// constructor.
constexpr int kSliderTop = kPlayerPadding + AudioPlayerScreen::kCoverSize + 14;
constexpr int kCardHeight = kSliderTop + 16 + kPlayerPadding;

// Gives a null image when there is no path or the file cannot be decoded; paintEvent then draws
// the placeholder.
QImage readCover(const std::optional<QString>& path) {
  if (!path) return QImage();
  QImageReader reader(*path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Scales while decoding, so a large cover is not kept at full size for a 50-pixel square: 1000 x
  // 500 becomes 200 x 100. Only the width is tested, so 150 x 2000 is read as it is, and so is a
  // picture whose size the reader cannot tell beforehand.
  if (size.isValid() && size.width() > 200) reader.setScaledSize(size.scaled(200, 200, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

AudioPlayerScreen::AudioPlayerScreen(QString path, std::optional<QString> coverPath, QString title, QWidget* parent)
    : AudioPlayerScreen(std::move(path), std::move(coverPath), std::move(title), PlayerFactory::createAudioPlayer(),
                        parent) {}

// Does the whole setup for both constructors. The cover is decoded before this returns, so the
// first paint already has it.
AudioPlayerScreen::AudioPlayerScreen(QString path, std::optional<QString> coverPath, QString title,
                                     std::unique_ptr<AudioPlayer> player, QWidget* parent)
    : QWidget(parent), _title(std::move(title)), _cover(readCover(coverPath)) {
  setObjectName(QStringLiteral("audioPlayerScreen"));
  setAttribute(Qt::WA_TranslucentBackground);
  // The keys come here when the card opens and after a click anywhere on it, so Escape closes it.
  setFocusPolicy(Qt::StrongFocus);
  // The player's ownership moves on to the controller; this widget reaches playback only through
  // it.
  _controller = new AudioPlayerController(std::move(path), std::move(player), this);
  ThinSlider::Style style;
  style.trackHeight = 4;
  style.thumbRadius = 6;
  style.activeColor = QColor(Qt::white);
  style.inactiveColor = QColor(0xB0, 0xB0, 0xB0);
  style.thumbColor = QColor(Qt::white);
  _slider = new ThinSlider(0, 0, 0, style, this);
  _slider->setObjectName(QStringLiteral("audioPlayerSlider"));
  _slider->setFixedSize(kSliderWidth, 16);
  // Stays hidden with an empty range until rebuild takes both from the controller.
  _slider->hide();
  connect(_slider, &ThinSlider::valueChangedByUser, _controller, &AudioPlayerController::seekFromSlider);
  _closePill = new ClosePill([this] { closeCard(); }, this);
  _closePill->setObjectName(QStringLiteral("audioPlayerClosePill"));
  // Connected once the slider and the pill exist, because rebuild moves both.
  connect(_controller, &AudioPlayerController::changed, this, &AudioPlayerScreen::rebuild);
}

AudioPlayerScreen::~AudioPlayerScreen() = default;

// The slide goes from 60 (300 / 5) at entrance 0 through 30 at 0.5 to 0 at 1. In a window 800 wide
// the card's left edge travels from 540 to 480.
QRect AudioPlayerScreen::cardRect() const {
  const int slide = int(std::round((1 - _entrance) * kCardWidth / 5.0));
  return QRect(width() - kSideMargin - kCardWidth + slide, kTopMargin, kCardWidth, kCardHeight);
}

QRect AudioPlayerScreen::coverRect() const {
  const QRect card = cardRect();
  return QRect(card.left() + kPlayerPadding, card.top() + kPlayerPadding, kCoverSize, kCoverSize);
}

// A failure message takes the place of the time.
QString AudioPlayerScreen::timeText() const {
  if (_controller->failure()) return *_controller->failure();
  return _controller->timeText();
}

void AudioPlayerScreen::showEvent(QShowEvent*) {
  setFocus(Qt::OtherFocusReason);
  // The layer that shows the card moves the focus once it is shown; the keys belong here.
  QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
  // A widget can be shown again; playback, the entrance and the file check belong to the first
  // time only, while the focus is taken on every show.
  if (_started) return;
  _started = true;
  runUnawaited(_controller->start());
  // Fades in while sliding in from the right by a fifth of its width.
  auto* entrance = new QVariantAnimation(this);
  entrance->setDuration(300);
  entrance->setStartValue(0.0);
  entrance->setEndValue(1.0);
  entrance->setEasingCurve(QEasingCurve::OutCubic);
  // Calls rebuild rather than update, since the pill and the slider are widgets of their own and
  // must be moved along with the painted card.
  connect(entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _entrance = value.toDouble();
    rebuild();
  });
  // The member's default is 1, the finished state, so it goes back to the start before the
  // animation runs.
  _entrance = 0;
  entrance->start(QAbstractAnimation::DeleteWhenStopped);
  // After the first frame has been drawn.
  QPointer<AudioPlayerScreen> self(this);
  // A missing file only brings up the message: start has already been called, and the card stays
  // open.
  QTimer::singleShot(0, this, [self, path = _controller->path()] {
    if (self && !QFileInfo::exists(path)) showErrorMessage(self, QStringLiteral("File not found!"));
  });
}

void AudioPlayerScreen::rebuild() {
  const QRect card = cardRect();
  // QRect::right() is left + width - 1, hence the + 1. In a window 800 wide, at rest, the card
  // covers 480 to 779 and the pill ends at 770.
  _closePill->move(card.right() + 1 - kPlayerPadding - _closePill->width(), card.top() + kPlayerPadding);
  // Centres the 270-pixel slider in the 280 between the paddings, which leaves 5 on each side.
  _slider->move(card.left() + kPlayerPadding + (kCardWidth - 2 * kPlayerPadding - kSliderWidth) / 2, card.top() + kSliderTop);
  _slider->setVisible(_controller->sliderShown());
  // The range goes in before the value, so the value is set against the current maximum.
  _slider->setRange(0, _controller->sliderMaximum());
  // During a drag the thumb follows the user; the playback position would pull it away.
  if (!_slider->isDragging()) _slider->setValue(_controller->sliderValue());
  update();
}

void AudioPlayerScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fades only what is painted here; the slider and the pill draw themselves.
  p.setOpacity(_entrance);
  const Fh& set = ThemeProvider::of(this);
  const QRectF card(cardRect());
  const SquircleBorder outline(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                               BorderRadius::circular(30));
  p.fillPath(outline.getOuterPath(card), QColor::fromRgba(kAccentColor));
  outline.paint(p, card);

  // The cover: the picture fitted on black inside squircle corners, or a white placeholder.
  const QRectF cover(coverRect());
  const QPainterPath coverShape = SquircleBorder::getPath(RRect{cover, BorderRadius::circular(12)});
  if (!_cover.isNull()) {
    // The clip must end with the picture, or the button and the texts beside the cover would be
    // cut by it too.
    p.save();
    p.setClipPath(coverShape);
    p.fillRect(cover, Qt::black);
    // A 200 x 100 cover becomes 50 x 25 and is centred, with 12.5 pixels of black above and below.
    const QSizeF fitted = QSizeF(_cover.size()).scaled(cover.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(cover.center().x() - fitted.width() / 2, cover.center().y() - fitted.height() / 2,
                       fitted.width(), fitted.height()),
                _cover);
    p.restore();
  } else {
    p.fillRect(cover, Qt::white);
    IconFont::paint(p, cover, Icon::code(59473), 26, QColor(0x9E, 0x9E, 0x9E));
  }
  // The play button over the cover's centre.
  const QRectF button(cover.center().x() - 12, cover.center().y() - 12, 24, 24);
  p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 0.5));
  p.setBrush(Qt::white);
  p.drawEllipse(button);
  IconFont::paint(p, button, _controller->isPlaying() ? StockIcon::pause : StockIcon::play, 16, Qt::black);

  // Title and time beside the cover.
  const double textLeft = cover.right() + 10;
  const double textWidth = card.right() - kPlayerPadding - textLeft;
  // Reads the pill's place as rebuild left it. The title stops 8 pixels before the pill and is
  // elided there, while the time may run up to the card's padding.
  const double titleWidth = _closePill->geometry().left() - 8 - textLeft;
  QFont titleFont = p.font();
  titleFont.setPixelSize(16);
  titleFont.setWeight(QFont::DemiBold);
  p.setFont(titleFont);
  p.setPen(Qt::white);
  const QFontMetricsF titleMetrics(titleFont);
  const QRectF titleBox(textLeft, cover.top() + 4, titleWidth, titleMetrics.height());
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(_title, Qt::ElideRight, titleWidth));
  // Starts from the title's font, so the weight has to be set back as well as the size.
  QFont timeFont = p.font();
  timeFont.setPixelSize(12);
  timeFont.setWeight(QFont::Normal);
  p.setFont(timeFont);
  p.drawText(QRectF(textLeft, titleBox.bottom() + 8, textWidth, QFontMetricsF(timeFont).height()),
             Qt::AlignLeft | Qt::AlignVCenter, timeText());
}

void AudioPlayerScreen::mousePressEvent(QMouseEvent* event) {
  // The window's top strip stays the window's: a press there moves it and leaves the card open.
  if (OverlayLayer::inWindowDragStrip(this, event->position())) {
    // An ignored press goes on to the parent widget.
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // The whole 50 x 50 cover toggles playback, not just the 24-pixel circle drawn on it.
  if (coverRect().contains(at)) {
    _controller->togglePlay();
    return;
  }
  // A press on the card beside the cover does nothing here.
  if (!cardRect().contains(at)) closeCard();
}

void AudioPlayerScreen::resizeEvent(QResizeEvent*) { rebuild(); }

void AudioPlayerScreen::keyPressEvent(QKeyEvent* event) {
  // Repeats from a held Escape do not count; closing takes a fresh press.
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
    closeCard();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AudioPlayerScreen::closeCard() {
  // The controller closes first, so playback does not wait for the card to go.
  _controller->close();
  closeDialog(this);
}
