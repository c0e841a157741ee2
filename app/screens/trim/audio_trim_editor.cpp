/*
 * Builds the audio page on the shared trim page: a cover, a button bar and a timeline with a
 * waveform drawn under its content. The constructor fills the column from top to bottom and ends
 * with follow(), which ties the provider's change signal to rebuild() and runs it once. After
 * that, a change in the provider leads to rebuild(), which either leaves just the header and the
 * failure text or refreshes the parts and repaints the waveform. The waveform layer keeps no
 * playback state of its own and reads the provider afresh at each paint.
 */
#include "screens/trim/audio_trim_editor.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/icons.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim/waveform_painter.h"

namespace {

// The cover picture in a rounded square with a 30 inset, or the music glyph without one.
class CoverArea : public QWidget {
 public:
  CoverArea(const std::optional<QString>& coverPath, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trimCover"));
    if (coverPath) {
      QImageReader reader(*coverPath);
      // Applies the orientation stored in the picture's metadata, so a photo saved sideways is
      // shown upright. A failed read leaves the image null, and the glyph is drawn as if no path
      // had been given.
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
    // The 60 is the inset on both sides. An area of 400 by 260 gives a side of 200 at (100, 30);
    // one only 50 high gives 0 instead of -10.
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
    // The same width that refreshParts() hands to the provider, so the waveform and the timeline
    // work from one view width.
    inputs.viewWidth = window() ? window()->width() : width();
    inputs.position = _provider->position();
    inputs.start = _provider->start();
    inputs.end = _provider->end();
    inputs.duration = _provider->fileDuration();
    WaveformPainter(std::move(inputs)).paint(p, QSizeF(size()));
  }

 private:
  QPointer<AudioTrimProvider> _provider;
};

}  // namespace

AudioTrimEditor::AudioTrimEditor(OnTrimmed onTrimmed, AudioTrimProvider* provider, RestoreSize restoreSize,
                                 QWidget* parent)
    : TrimEditorPage(QStringLiteral("Trim audio"), provider, std::move(onTrimmed), std::move(restoreSize), parent),
      _provider(provider) {
  setObjectName(QStringLiteral("audioTrimEditor"));
  column()->addWidget(makeFailureLabel());
  _cover = new CoverArea(_provider->coverPath(), this);
  column()->addWidget(_cover, 1);
  column()->addWidget(
      makeButtonBar(this, {StockIcon::replay5, QStringLiteral("rewind 5 seconds (←)"), [this] { _provider->rewind(); }},
                    {StockIcon::forward5, QStringLiteral("skip 5 seconds (→)"), [this] { _provider->skip(); }}));

  _waveform = new WaveformLayer(_provider, nullptr);
  TrimParts::Timeline::Style style;
  style.height = 200;
  style.spareWidth = 0;
  style.clipBar = false;
  style.trimArea = {45, 110, false};
  addTimeline(column(), style, _waveform, this);
  // Has to stay last: it runs rebuild() at once, which uses the cover, the bar, the timeline and
  // the waveform created above.
  follow();
}

AudioTrimEditor::~AudioTrimEditor() {
  // A waveform run still going ends here and its result is dropped.
  disconnect(_provider, nullptr, this, nullptr);
  // The disconnect comes first so that a change signalled while disposing cannot reach rebuild()
  // on a half-destroyed page. The provider object itself is a child of the page and is deleted
  // later, by the base destructor.
  _provider->dispose();
}

void AudioTrimEditor::rebuild() {
  const bool failed = showFailure();
  _header->setDoneVisible(!failed);
  // The button bar has no field of its own, so it is reached as the readout's parent.
  for (QWidget* part : std::initializer_list<QWidget*>{_cover, _readout->parentWidget(), timeline(), bottomBar()}) {
    part->setVisible(!failed);
  }
  if (failed) return;
  refreshParts();
  _waveform->update();
}
