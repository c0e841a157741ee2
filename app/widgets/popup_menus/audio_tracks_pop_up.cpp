/*
 * Shows a track picker whose menu rows carry positions in the track list instead of the tracks
 * themselves. A chosen position is checked and turned back into its track for the callback.
 * Choosing does not move the stored index: the face and the marked row change only when the owner
 * calls setValue.
 */
#include "widgets/popup_menus/audio_tracks_pop_up.h"

#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace {

constexpr double kFontSize = 12;
constexpr double kTracksIconSize = 14;

// The closed picker: the option menus' compact box with an icon before the label.
class TrackFace : public QWidget {
 public:
  TrackFace(QString text, std::optional<Icon> icon) : _text(std::move(text)), _icon(icon) {
    setFont(TextStyle{kFontSize, 400, 0, std::nullopt}.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  void setText(const QString& text) {
    // An unchanged text needs neither a new layout nor a repaint.
    if (text == _text) return;
    _text = text;
    // The size hint depends on the text width, so the layout has to ask for it again.
    updateGeometry();
    update();
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // The icon takes 14 plus a gap of 4; with a text 30 wide the box is 4 + 18 + 30 + 4 = 56 wide.
    const double iconPart = _icon ? kTracksIconSize + 4 : 0;
    return QSize(int(std::ceil(4 + iconPart + metrics.horizontalAdvance(_text) + 4)),
                 int(std::ceil(std::max(metrics.height(), kTracksIconSize) + 4)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    p.setPen(QPen(set.border, 1));
    p.setBrush(set.surface);
    // The half-pixel inset centres the 1-wide outline inside the widget, so its outer half is not
    // cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    double x = 4;
    if (_icon) {
      IconFont::paint(p, QRectF(x, 0, kTracksIconSize, height()), *_icon, kTracksIconSize, set.text);
      x += kTracksIconSize + 4;
    }
    p.setPen(set.text);
    p.setFont(font());
    p.drawText(QRectF(x, 0, width() - x - 4, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
  }

 private:
  QString _text;
  std::optional<Icon> _icon;
};

}  // namespace

AudioTracksPopUp::AudioTracksPopUp(int index, std::function<void(const QVariantMap&)> onChanged, bool,
                                   QList<QVariantMap> tracks, std::optional<Icon> icon, QWidget* parent)
    : QWidget(parent), _index(index), _onChanged(std::move(onChanged)), _tracks(std::move(tracks)) {
  // An index outside the list, such as -1, leaves the face text empty.
  if (_index >= 0 && _index < _tracks.size()) _faceText = nameOf(_tracks.at(_index));
  MyPopupMenuButton::Options options;
  _face = new TrackFace(_faceText, icon);
  options.child = _face;
  options.initialValue = _index;
  options.tooltip = QString();
  options.itemBuilder = [this] { return buildEntries(); };
  options.onSelected = [this](const QVariant& chosen) { select(chosen); };
  _button = new MyPopupMenuButton(std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button, 0, Qt::AlignLeft);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString AudioTracksPopUp::nameOf(const QVariantMap& track) {
  // A track without a "name" entry gives an empty string.
  return track.value(QStringLiteral("name")).toString().toUpper();
}

QString AudioTracksPopUp::faceText() const { return _faceText; }

void AudioTracksPopUp::setValue(int index) {
  if (index == _index) return;
  _index = index;
  _faceText = _index >= 0 && _index < _tracks.size() ? nameOf(_tracks.at(_index)) : QString();
  // The cast holds because the constructor stores nothing but a TrackFace here.
  static_cast<TrackFace*>(_face)->setText(_faceText);
  _button->setInitialValue(_index);
}

QList<MyPopupMenuEntry*> AudioTracksPopUp::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (int i = 0; i < _tracks.size(); ++i) {
    const bool current = i == _index;
    // The colour callback takes its own copy of the flag, since the loop variable is gone when the
    // label asks for its colour.
    auto* face = new TextLabel(nameOf(_tracks.at(i)), TextStyle{13, 400, 0, std::nullopt},
                               [current](const Fh& set) { return current ? QColor(Qt::white) : set.text; });
    entries << new MyPopupMenuItem(i, {}, true, 24, face);
  }
  return entries;
}

void AudioTracksPopUp::select(const QVariant& value) {
  // A failed conversion also returns 0, which is a valid position; the flag tells the two apart.
  bool ok = false;
  const int position = value.toInt(&ok);
  if (!ok || position < 0 || position >= _tracks.size() || !_onChanged) return;
  _onChanged(_tracks.at(position));
}
