/*
 * Builds the editor's tool bar once and afterwards only updates it. The constructor wires each
 * control to a provider call. The provider's changed signal leads to refresh when the bar's key is
 * pending, and refresh takes a ButtonsBarState snapshot and pushes it into the labels, icons and
 * zoom slider. The audio menu is the exception: it is deleted and built again when the track
 * labels differ. The transport group sits outside the row's layout and is placed by hand on each
 * resize.
 */
#include "screens/video_editor/buttons_bar.h"

#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "models/tool_catalogue.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/buttons_bar_state.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/file_picker.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/text_label.h"
#include "widgets/timeline/thin_slider.h"

namespace PlaygroundUi {

namespace {

// The rebuild key this bar answers to; it must equal the text given to notify, as in the field
// commits of clip_drag.cpp.
const QString kButtonBar = QStringLiteral("veButtonBar");
constexpr double kLineWidth = 0.6;
// Both bounds are in the provider's pixels per second, the value the slider shows and sends.
constexpr double kZoomLowerBound = 0.15;
constexpr double kZoomUpperBound = 100;

// A function instead of a fixed colour, so the colour is taken from whichever theme set is passed
// in.
ThemedColor textColor() {
  return [](const Fh& set) { return set.text; };
}
ThemedColor secondaryColor() {
  return [](const Fh& set) { return set.secondaryText; };
}

HoverIconButton* barButton(Icon icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.onTap = std::move(onTap);
  options.iconSize = 20;
  options.height = 28;
  options.width = 28;
  options.tooltip = tooltip;
  options.backgroundColor = ThemedColor(QColor(Qt::transparent));
  options.hoverColor = [](const Fh& set) { return set.border; };
  options.iconColor = textColor();
  auto* button = new HoverIconButton(std::move(options), parent);
  // The editor page keeps the keyboard for its shortcuts.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A text button: the label in the accent colour, underlined under the pointer.
class TextButton : public QWidget {
 public:
  TextButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("speedButton"));
  }

  const QString& text() const { return _text; }
  void setText(const QString& text) {
    // refresh hands the text over on every run, so an unchanged one stops here. A new one needs a
    // new size as well as a repaint, because "0.25x" is wider than "1.0x".
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // Has to be the style paintEvent draws with, or the label would be measured in one font and
    // drawn in another. The 16 leaves 8 on each side.
    const QFontMetrics metrics(TextStyle{14, 500, 0, std::nullopt}.font());
    return QSize(metrics.horizontalAdvance(_text) + 16, 28);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont font = TextStyle{14, 500, 0, std::nullopt}.font();
    font.setUnderline(_hovered);
    p.setFont(font);
    p.setPen(QColor::fromRgba(kAccentColor));
    p.drawText(rect(), Qt::AlignCenter, _text);
  }
  void enterEvent(QEnterEvent*) override {
    _hovered = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    _hovered = false;
    update();
  }
  void mousePressEvent(QMouseEvent* event) override { _pressed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A tap needs a left press here and a release inside the button, so dragging off before
    // letting go cancels it. The flag is cleared before the callback runs.
    const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (tap && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
  QString _text;
  bool _hovered = false;
  bool _pressed = false;
};

}  // namespace

ButtonsBar::ButtonsBar(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {
  setObjectName(QStringLiteral("buttonsBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(0);

  // The time, right-aligned in 150.
  auto* time = new QWidget(this);
  // The fixed width keeps the controls to the right still while the time text changes length.
  time->setFixedWidth(150);
  auto* timeRow = new QHBoxLayout(time);
  timeRow->setContentsMargins(0, 0, 0, 0);
  timeRow->setSpacing(0);
  timeRow->addStretch(1);
  _position = new TextLabel(
      QString(), TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; }, time);
  _duration = new TextLabel(
      QString(), TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; }, time);
  timeRow->addWidget(_position);
  timeRow->addWidget(_duration);
  row->addWidget(time);
  row->addSpacing(6);

  auto* speed = new TextButton([this] { _provider.nextSpeed(); }, this);
  // Stored as a plain QWidget because TextButton is local to this file; refresh and speedText cast
  // it back, so nothing else may be assigned to _speed.
  _speed = speed;
  row->addWidget(_speed);

  // Holds the audio track menu while the current file has two or more audio streams.
  _audioSlot = new QWidget(this);
  auto* audioRow = new QHBoxLayout(_audioSlot);
  audioRow->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_audioSlot);
  row->addStretch(1);

  auto add = [this, row](Icon icon, const QString& tooltip, std::function<void()> onTap) {
    HoverIconButton* button = barButton(icon, tooltip, std::move(onTap), this);
    row->addWidget(button);
    row->addSpacing(2);
    // Listing the button here is what lets button() find it by its tooltip.
    _buttons << button;
    return button;
  };
  add(StockIcon::addClip, QStringLiteral("Add Clip"), [this] { addClip(); });
  _crop = add(StockIcon::crop, QStringLiteral("Enable/Disable Crop"), [this] {
    // Read at the moment of the press, since the clip or its crop may have changed after the last
    // refresh.
    const ButtonsBarState state = ButtonsBarState::of(_provider);
    if (!state.hasClip) return;
    if (state.cropOn) {
      _provider.removeCropToAsset();
    } else {
      _provider.addCropToAsset();
    }
  });
  // This list only drives the icon colour set in refresh; unlike the crop button, its members are
  // not disabled during playback.
  _dimmedWhilePlaying << add(StockIcon::cut, QStringLiteral("Cut (Ctrl + B)"),
                             [this] { _provider.cutAtCurrentDuration(); });
  // The provider call is a task that a tap cannot wait for, so runUnawaited takes it, as with the
  // clip and frame jumps below.
  _dimmedWhilePlaying << add(StockIcon::deleteIcon, QStringLiteral("Delete"),
                             [this] { runUnawaited(_provider.deleteClip()); });
  _dimmedWhilePlaying << add(StockIcon::marker, QStringLiteral("Add Marker (M)"),
                             [this] { _provider.addMarker(_provider.currentPosition); });
  row->addSpacing(4);

  ThinSlider::Style style;
  _zoom = new ThinSlider(kZoomLowerBound, kZoomUpperBound, 0, style, this);
  _zoom->setObjectName(QStringLiteral("zoomSlider"));
  _zoom->setFixedWidth(100);
  _zoom->setFocusPolicy(Qt::NoFocus);
  connect(_zoom, &ThinSlider::dragStarted, this, [this] { _provider.scaleStart(); });
  connect(_zoom, &ThinSlider::valueChangedByUser, this, [this](double value) {
    _provider.scaleUpdate(value, false);
    // The knob is set to what the provider kept, so it follows pixelsPerSecond even where that
    // differs from the dragged value.
    _zoom->setValue(_provider.pixelsPerSecond);
  });
  row->addWidget(_zoom);

  // The transport buttons, centred over the row.
  _transport = new QWidget(this);
  _transport->setObjectName(QStringLiteral("transport"));
  auto* transportRow = new QHBoxLayout(_transport);
  transportRow->setContentsMargins(0, 0, 0, 0);
  transportRow->setSpacing(4);
  auto addTransport = [this, transportRow](Icon icon, const QString& tooltip, std::function<void()> onTap) {
    HoverIconButton* button = barButton(icon, tooltip, std::move(onTap), _transport);
    transportRow->addWidget(button);
    _buttons << button;
    return button;
  };
  addTransport(StockIcon::previousClip, QStringLiteral("Previous clip"),
               [this] { runUnawaited(_provider.toPrevClip()); });
  _dimmedWhilePlaying << addTransport(StockIcon::previousFrame, QStringLiteral("Previous frame"),
                                      [this] { runUnawaited(_provider.toPrevFrame()); });
  // refresh swaps the icon but the tooltip stays, so a lookup of "Play/pause" finds this button in
  // both states.
  _play = addTransport(StockIcon::play, QStringLiteral("Play/pause"), [this] {
    if (_provider.isPlaying) {
      _provider.stop();
    } else {
      _provider.play();
    }
  });
  _dimmedWhilePlaying << addTransport(StockIcon::nextFrame, QStringLiteral("Next frame"),
                                      [this] { runUnawaited(_provider.toNextFrame()); });
  addTransport(StockIcon::nextClip, QStringLiteral("Next clip"), [this] { runUnawaited(_provider.toNextClip()); });
  _transport->adjustSize();

  // Comes after all controls exist, because refresh touches nearly all of them. The direct call
  // fills the bar for the first time without waiting for its key to be pending.
  connect(&_provider, &VideoEditorProvider::changed, this, &ButtonsBar::onChanged);
  refresh();
}

void ButtonsBar::onChanged() {
  if (_provider.shouldRebuild(kButtonBar)) refresh();
}

void ButtonsBar::refresh() {
  const ButtonsBarState state = ButtonsBarState::of(_provider);
  _position->setLabel(state.positionText);
  _duration->setLabel(state.durationText);
  static_cast<TextButton*>(_speed)->setText(state.speedText);
  // Rebuilds when the labels changed or when the menu's existence does not fit them: a null _audio
  // is right only for an empty list. Two files with the same labels share one menu, which works
  // because an entry carries just a position.
  if (state.audioTracks != _audioTracks || (_audio == nullptr) != state.audioTracks.isEmpty()) {
    rebuildAudioMenu(state.audioTracks);
  }

  _crop->setEnabled(state.cropEnabled);
  // Disabled is tested first, so a cropped clip shows the dimmed icon during playback and the
  // accent colour once paused.
  if (!state.cropEnabled) {
    _crop->setIconColor(secondaryColor());
  } else if (state.cropOn) {
    _crop->setIconColor(QColor::fromRgba(kAccentColor));
  } else {
    _crop->setIconColor(textColor());
  }
  for (HoverIconButton* button : _dimmedWhilePlaying) {
    button->setIconColor(state.playing ? secondaryColor() : textColor());
  }
  _play->setIcon(state.playing ? StockIcon::pause : StockIcon::play);
  _zoom->setValue(_provider.pixelsPerSecond);
}

void ButtonsBar::rebuildAudioMenu(const QStringList& tracks) {
  // Remembered before the early return, so refresh finds equal lists next time even when there is
  // no menu to build.
  _audioTracks = tracks;
  // Deleting the widget also takes it out of the slot's layout. The pointer is cleared so that an
  // empty list leaves audioTrackButton() null.
  delete _audio;
  _audio = nullptr;
  if (tracks.isEmpty()) return;
  MyPopupMenuButton::Options options;
  options.icon = StockIcon::audioTrack;
  options.tooltip = QStringLiteral("Audio Track");
  options.iconPadding = QMargins(6, 6, 6, 6);
  // No entry is marked: the menu does not show which stream plays.
  options.itemBuilder = [tracks] {
    // The builder works on its own copy of the labels, so it does not depend on the argument or on
    // _audioTracks later.
    QList<MyPopupMenuEntry*> entries;
    for (int i = 0; i < tracks.size(); ++i) {
      auto* face =
          new TextLabel(tracks.at(i), TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
      // The entry's value is its position in the list, which chooseAudioTrack receives. Labels can
      // repeat, for instance two "UND" streams, and could not tell the streams apart.
      entries << new MyPopupMenuItem(i, nullptr, true, 26, face);
    }
    return entries;
  };
  options.onSelected = [this](const QVariant& value) {
    // An invalid value would become 0 in toInt and choose the first track.
    if (value.isValid()) _provider.chooseAudioTrack(value.toInt());
  };
  _audio = new MyPopupMenuButton(std::move(options), _audioSlot);
  _audio->setObjectName(QStringLiteral("audioTrackMenu"));
  _audio->setFocusPolicy(Qt::NoFocus);
  _audioSlot->layout()->addWidget(_audio);
}

void ButtonsBar::addClip() {
  const std::optional<QStringList> picked = pickFiles(this, ToolCatalogue::videoExtensions());
  if (!picked || picked->isEmpty()) return;
  // One clip per press: only the first picked file is added.
  runUnawaited(_provider.addFile(picked->first()));
}

HoverIconButton* ButtonsBar::button(const QString& tooltip) const {
  for (HoverIconButton* button : _buttons) {
    // Compares the whole tooltip, shortcut included: "Cut (Ctrl + B)" matches, "Cut" does not.
    if (button->toolTip() == tooltip) return button;
  }
  return nullptr;
}

QString ButtonsBar::speedText() const { return static_cast<TextButton*>(_speed)->text(); }

// The duration label already begins with " / ", so the two join without a separator.
QString ButtonsBar::timeText() const { return _position->label() + _duration->label(); }

MyPopupMenuButton* ButtonsBar::audioTrackButton() const { return _audio; }

// Centres the group on the whole bar, whatever the controls at either side take up: a group 156
// wide in a bar of 800 starts at 322. It is raised because it can overlap the row's widgets when
// the bar is narrow.
void ButtonsBar::placeTransport() {
  const QSize size = _transport->sizeHint();
  _transport->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  _transport->raise();
}

void ButtonsBar::resizeEvent(QResizeEvent*) { placeTransport(); }

void ButtonsBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box(rect());
  // The background goes first, since it would cover the two border lines. In a bar 40 high the
  // lower line starts at 39.4.
  p.fillRect(box, set.background);
  p.fillRect(QRectF(0, 0, box.width(), kLineWidth), set.border);
  p.fillRect(QRectF(0, box.height() - kLineWidth, box.width(), kLineWidth), set.border);
}

}  // namespace PlaygroundUi
