/*
 * Lists the waveform drawing modes with a small picture beside each title. The face, the button's
 * initial value and the white title all follow one stored value, which only setValue changes after
 * construction. A choice is checked against the mode table and passed to the callback, so the
 * owner has to hand the new value back for the face to follow.
 */
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/value_tables.h"
#include "widgets/capital_case.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/option_menu_face.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace {

// The preview picture, 40 wide, corners rounded.
QPixmap preview(const QString& asset) {
  const QPixmap source(QStringLiteral(":/assets/images/") + asset);
  // An image that cannot be loaded gives an empty pixmap, before any scaling or painting is tried.
  if (source.isNull()) return {};
  const QPixmap scaled = source.scaledToWidth(40, Qt::SmoothTransformation);
  QPixmap rounded(scaled.size());
  // A new pixmap has undefined content; the transparent fill keeps the corners outside the clip
  // clear.
  rounded.fill(Qt::transparent);
  QPainter p(&rounded);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rounded.rect()), 4, 4);
  // The clip must be set before the picture is drawn, as it affects only later painting.
  p.setClipPath(clip);
  p.drawPixmap(0, 0, scaled);
  return rounded;
}

}  // namespace

AudioWaveformModePopUp::AudioWaveformModePopUp(const QString& value, std::function<void(const QString&)> onChanged,
                                               bool compact, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("waveModeMenu"));
  _face = new OptionMenuFace(faceTextFor(value), compact, compact ? 12 : 13);
  MyPopupMenuButton::Options options;
  options.child = _face;
  options.initialValue = value;
  options.tooltip = QString();
  // The rows are built when the button asks, so they mark the value stored at that moment.
  options.itemBuilder = [this] { return buildEntries(); };
  options.onSelected = [this](const QVariant& chosen) { select(chosen.toString()); };
  _button = new MyPopupMenuButton(std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button, 0, Qt::AlignLeft);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString AudioWaveformModePopUp::faceText() const { return _face->label(); }

void AudioWaveformModePopUp::setValue(const QString& value) {
  if (value == _value) return;
  _value = value;
  _face->setLabel(faceTextFor(value));
  _button->setInitialValue(value);
}

QString AudioWaveformModePopUp::faceTextFor(const QString& value) {
  // The mode's name as its menu row writes it ("P2P" of "P2P Mode - Point-to-Point").
  const WaveModeEntry* row = waveModes().find(value);
  // A value without a row still gets a readable face, made from the key itself.
  if (!row) return capitalCase(value);
  const qsizetype end = row->title.indexOf(QLatin1String(" Mode"));
  // In "P2P Mode - Point-to-Point" the match is at 3, so the first three characters remain. A
  // title without " Mode" gives -1 and is shown whole.
  return end > 0 ? row->title.left(end) : row->title;
}

QList<MyPopupMenuEntry*> AudioWaveformModePopUp::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (const auto& [key, row] : waveModes()) {
    const bool current = key == _value;
    auto* face = new QWidget;
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* picture = new QLabel;
    picture->setPixmap(preview(row.asset));
    // The fixed width keeps the titles aligned even when a picture is missing.
    picture->setFixedWidth(40);
    line->addWidget(picture);
    line->addWidget(new TextLabel(row.title, TextStyle{13, 400, 0, std::nullopt}, [current](const Fh& set) {
      return current ? QColor(Qt::white) : set.text;
    }));
    line->addStretch(1);
    auto* item = new MyPopupMenuItem(key, {}, true, 32, face);
    // The titles are few and short: the menu grows to show them whole rather than cut them.
    item->setProperty(MyPopupMenu::kShownWhole, true);
    entries << item;
  }
  return entries;
}

void AudioWaveformModePopUp::select(const QString& value) {
  if (!waveModes().contains(value) || !_onChanged) return;
  // The copy stays alive for the whole call, even if the callback destroys this menu and its
  // member.
  const auto onChanged = _onChanged;
  onChanged(value);
}
