#include "screens/trim/audio_trim_editor.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/timeline/zoom_slider.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim/waveform_painter.h"

namespace {

HoverIconButton* audioBarButton(Icon icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent) {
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

ThemedColor audioGlyphColor(bool playing) {
  if (playing) return [](const Fh& set) { return set.secondaryText; };
  return [](const Fh& set) { return set.text; };
}

// The cover picture in a rounded square with a 30 inset, or the music glyph without one.
class CoverArea : public QWidget {
 public:
  CoverArea(const std::optional<QString>& coverPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trimCover"));
    if (coverPath) {
      QImageReader reader(*coverPath);
      reader.setAutoTransform(true);
      _image = reader.read();
    }
  }
  bool hasPicture() const { return !_image.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Fh& set = ThemeProvider::of(this);
    const double side = std::max(0, std::min(width(), height()) - 60);
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QPainterPath clip;
    clip.addRoundedRect(square, 12, 12);
    p.fillPath(clip, set.background);
    if (hasPicture()) {
      QSizeF fitted = QSizeF(_image.size()).scaled(square.size(), Qt::KeepAspectRatio);
      const QRectF target(square.center().x() - fitted.width() / 2, square.center().y() - fitted.height() / 2,
                          fitted.width(), fitted.height());
      p.setClipPath(clip);
      p.drawImage(target, _image);
      return;
    }
    IconFont::paint(p, square, Icon::code(59473), 120, set.secondaryText);
  }

 private:
  QImage _image;
};

// The waveform under the timeline's content, or its placeholder bar until the samples arrive.
class WaveformLayer : public QWidget {
 public:
  WaveformLayer(AudioTrimProvider* provider, QWidget* parent) : QWidget(parent), _provider(provider) {
    setObjectName(QStringLiteral("trimWaveform"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_provider) return;
    QPainter p(this);
    const Fh& set = ThemeProvider::of(this);
    if (!_provider->isWaveformLoaded()) {
      p.fillRect(QRectF(0, (height() - 80) / 2.0, width(), 80), withOpacity(set.secondaryText, 0.2));
      return;
    }
    WaveformPainter::Inputs inputs;
    inputs.store = _provider->waveformStore();
    inputs.idleColor = withOpacity(set.secondaryText, 0.2);
    inputs.upcomingColor = withOpacity(set.text, 0.3);
    inputs.playedColor = withOpacity(QColor::fromRgba(kAccentColor), 0.5);
    inputs.pixelsPerSecond = _provider->pixelsPerSecond();
    inputs.offset = _provider->timeline()->scroll()->offset();
    inputs.viewWidth = window() ? window()->width() : width();
    inputs.position = _provider->position();
    inputs.start = _provider->start();
    inputs.end = _provider->end();
    WaveformPainter(std::move(inputs)).paint(p, QSizeF(size()));
  }

 private:
  QPointer<AudioTrimProvider> _provider;
};

}  // namespace

AudioTrimEditor::AudioTrimEditor(OnTrimmed onTrimmed, AudioTrimProvider* provider, RestoreSize restoreSize,
                                 QWidget* parent)
    : QWidget(parent),
      _provider(provider),
      _onTrimmed(std::move(onTrimmed)),
      _restoreSize(restoreSize ? std::move(restoreSize) : RestoreSize(&toNormalSize)) {
  setObjectName(QStringLiteral("audioTrimEditor"));
  _provider->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _focusHolder = new TrimParts::FocusHolder(
      [this](int key, bool autoRepeat) { return _provider->handleKey(key, autoRepeat); }, this);
  _header = new TrimParts::Header(
      QStringLiteral("Trim audio"), [this] { runUnawaited(close()); }, [this] { done(); }, this);
  column->addWidget(_header);
  _failure = new QLabel(this);
  _failure->setObjectName(QStringLiteral("trimFailure"));
  _failure->setAlignment(Qt::AlignCenter);
  _failure->setWordWrap(true);
  column->addWidget(_failure);
  _cover = new CoverArea(_provider->coverPath(), this);
  column->addWidget(_cover, 1);

  auto* bar = new TrimParts::ColorBox([](const Fh& set) { return set.background; }, this, 0.6, 0.6);
  bar->setObjectName(QStringLiteral("trimButtonBar"));
  bar->setFixedHeight(40);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(4);
  _readout = new TrimParts::TimeReadout(_provider, bar);
  row->addWidget(_readout);
  row->addStretch(1);
  _rewind = audioBarButton(StockIcon::replay5, QStringLiteral("rewind 5 seconds (←)"), [this] { _provider->rewind(); }, bar);
  _play = audioBarButton(Icon::code(59791), QStringLiteral("Play/Pause (Space)"), [this] { _provider->togglePlay(); }, bar);
  _skip = audioBarButton(StockIcon::forward5, QStringLiteral("skip 5 seconds (→)"), [this] { _provider->skip(); }, bar);
  row->addWidget(_rewind);
  row->addWidget(_play);
  row->addWidget(_skip);
  row->addStretch(1);
  _marker = audioBarButton(Icon::code(62975), QStringLiteral("Add Marker (M)"),
                      [this] { _provider->addMarker(_provider->position()); }, bar);
  row->addWidget(_marker);
  _zoom = new ZoomSlider(_provider->timeline(), bar);
  _zoom->setFocusPolicy(Qt::NoFocus);
  row->addWidget(_zoom);
  column->addWidget(bar);

  _waveform = new WaveformLayer(_provider, nullptr);
  TrimParts::Timeline::Style style;
  style.height = 200;
  style.spareWidth = 0;
  style.clipBar = false;
  style.trimArea = {45, 110, false};
  _timeline = new TrimParts::Timeline(_provider, style, _waveform, this);
  column->addWidget(_timeline);
  _bottomBar = new TrimParts::BottomBar(_provider, this);
  column->addWidget(_bottomBar);

  connect(_provider, &TrimProviderBase::changed, this, &AudioTrimEditor::rebuild);
  connect(_provider, &TrimProviderBase::focusRequested, this, &AudioTrimEditor::takeFocus);
  rebuild();
}

AudioTrimEditor::~AudioTrimEditor() {
  // A waveform run still going ends here and its result is dropped.
  disconnect(_provider, nullptr, this, nullptr);
  _provider->dispose();
}

QWidget* AudioTrimEditor::focusHolder() const { return _focusHolder; }

QString AudioTrimEditor::timeText() const { return _readout->text(); }

void AudioTrimEditor::rebuild() {
  const bool failed = _provider->failure().has_value();
  _failure->setVisible(failed);
  _header->setDoneVisible(!failed);
  for (QWidget* part : std::initializer_list<QWidget*>{_cover, _readout->parentWidget(), _timeline, _bottomBar}) {
    part->setVisible(!failed);
  }
  if (failed) {
    _failure->setText(*_provider->failure());
    _failure->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px;").arg(ThemeProvider::of(this).secondaryText.name()));
    return;
  }
  const bool playing = _provider->isPlaying();
  _play->setIcon(Icon::code(playing ? 59596 : 59791));
  for (HoverIconButton* button : {_rewind, _skip, _marker}) button->setIconColor(audioGlyphColor(playing));
  _provider->setViewWidth(window() ? window()->width() : width());
  _readout->update();
  _timeline->refresh();
  _waveform->update();
  _bottomBar->refresh();
}

void AudioTrimEditor::showEvent(QShowEvent*) {
  takeFocus();
  QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void AudioTrimEditor::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), ThemeProvider::of(this).window); }

void AudioTrimEditor::takeFocus() {
  if (!_focusHolder->hasFocus()) _focusHolder->setFocus(Qt::OtherFocusReason);
}

void AudioTrimEditor::done() {
  if (_onTrimmed) _onTrimmed(_provider->start(), _provider->end());
}

QCoro::Task<void> AudioTrimEditor::close() {
  if (_closing) co_return;
  _closing = true;
  QPointer<AudioTrimEditor> self(this);
  _provider->stop();
  QCoro::Task<void> restore = _restoreSize();
  co_await std::move(restore);
  if (self) closeDialog(self);
}
