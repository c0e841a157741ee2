/*
 * Shows the flip and rotate choice with a preview, and reports clicks without changing its own
 * values. A click passes the proposed value, worked out from _params, to the matching callback;
 * the owner stores it and calls the setter, which updates _params and runs refresh(). The setters
 * call no callback and return early on an unchanged value, so handing a value back cannot start a
 * loop. previewPicture() makes the pixmap for both the constructor and refresh().
 */
#include "screens/video/flip_rotate_controls.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "screens/flip_rotate_texts.h"
#include "theme.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace {

const QString kPicture = QStringLiteral(":/assets/images/flip_rotate.jpg");
constexpr Icon kRotateLeft = Icon::material(0xE419);
constexpr Icon kRotateRight = Icon::material(0xE41A);

// The square preview: the turned picture fitted inside, corners of radius 8, on the surface.
class FlipRotatePreview : public QWidget {
 public:
  FlipRotatePreview(QPixmap picture, int side) : _picture(std::move(picture)) {
    setFixedSize(side, side);
    setObjectName(QStringLiteral("flipRotatePreview"));
  }

  void setPicture(QPixmap picture) {
    _picture = std::move(picture);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    p.fillRect(rect(), ThemeProvider::of(this).surface);
    // Without a picture the rounded square stays as plain surface.
    if (_picture.isNull()) return;
    // A picture of 100 by 200 in a 150 square becomes 75 by 150, placed at x = 37 (75 / 2 in whole
    // numbers) and y = 0.
    const QSize fitted = _picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawPixmap(target, _picture);
  }

 private:
  QPixmap _picture;
};

QWidget* groupLabel(const QString& text, bool compact) {
  return new TextLabel(text, TextStyle{compact ? 12.0 : 14.0, 400, 0, std::nullopt},
                       [](const Fh& set) { return set.secondaryText; });
}

// A flip button on: the accent behind a white icon, under the pointer too; off: the usual colours.
void showOn(HoverIconButton* button, bool on) {
  const std::optional<ThemedColor> fill = on ? std::optional<ThemedColor>(QColor::fromRgba(kAccentColor)) : std::nullopt;
  const std::optional<ThemedColor> icon = on ? std::optional<ThemedColor>(QColor(Qt::white)) : std::nullopt;
  // Both states set the normal and the hover colours, so a button going off also drops the accent
  // that iconButton() or an earlier call gave it.
  button->setBackgroundColor(fill);
  button->setIconColor(icon);
  button->setHoverColors(fill, icon);
}

HoverIconButton* iconButton(Icon icon, const QString& tooltip, bool on, bool compact, std::function<void()> onTap,
                            const char* name) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.tooltip = tooltip;
  options.onTap = std::move(onTap);
  options.iconSize = compact ? 16 : 20;
  options.height = compact ? 24 : 32;
  options.width = compact ? 28 : 36;
  // The starting look of a button that is on. It has to match showOn(), or the same state would
  // look different after the first refresh.
  if (on) {
    options.backgroundColor = QColor::fromRgba(kAccentColor);
    options.hoverColor = QColor::fromRgba(kAccentColor);
    options.iconColor = QColor(Qt::white);
    options.hoverIconColor = QColor(Qt::white);
  }
  auto* button = new HoverIconButton(std::move(options));
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// A label over its buttons, 12 apart.
QWidget* group(const QString& label, QList<QWidget*> buttons, bool compact) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(compact ? 4 : 8);
  column->addWidget(groupLabel(label, compact));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  for (QWidget* button : buttons) row->addWidget(button);
  row->addStretch(1);
  // The row belongs to no widget while the buttons go in; adding it to the column is what makes
  // them children of the box.
  column->addLayout(row);
  return box;
}

}  // namespace

FlipRotateControls::FlipRotateControls(Params params, QWidget* parent) : QWidget(parent), _params(std::move(params)) {
  const bool compact = _params.compact;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(20);
  _preview = new FlipRotatePreview(previewPicture(_params.flipHorizontal, _params.flipVertical, _params.rotation),
                                   compact ? 80 : 150);
  row->addWidget(_preview);

  auto* horizontal = iconButton(
      Icon::code(58923), FlipRotateTexts::flipHorizontally(), _params.flipHorizontal, compact,
      [this] {
        // The flag is read at the click, not when the button is made. While it is false each click
        // proposes true, until the owner answers with setFlipHorizontal(true).
        if (_params.onFlipHorizontal) _params.onFlipHorizontal(!_params.flipHorizontal);
      },
      "flipHorizontal");
  auto* vertical = iconButton(
      Icon::code(58929), FlipRotateTexts::flipVertically(), _params.flipVertical, compact,
      [this] {
        if (_params.onFlipVertical) _params.onFlipVertical(!_params.flipVertical);
      },
      "flipVertical");
  _horizontal = horizontal;
  _vertical = vertical;
  row->addWidget(group(QStringLiteral("Flip:"), {horizontal, vertical}, compact), 0, Qt::AlignVCenter);

  auto* left = iconButton(
      kRotateLeft, FlipRotateTexts::rotateLeft(), false, compact,
      [this] {
        if (_params.onRotation) _params.onRotation(rotatedLeft(_params.rotation));
      },
      "rotateLeft");
  auto* right = iconButton(
      kRotateRight, FlipRotateTexts::rotateRight(), false, compact,
      [this] {
        if (_params.onRotation) _params.onRotation(rotatedRight(_params.rotation));
      },
      "rotateRight");
  auto* rotate = group(rotateLabel(_params.rotation), {left, right}, compact);
  rotate->setObjectName(QStringLiteral("rotateGroup"));
  // Finds the heading that group() has just put into the box, so that refresh() can change its
  // text in place. A second TextLabel in that group could make this lookup ambiguous.
  _rotateLabel = rotate->findChild<TextLabel*>();
  row->addWidget(rotate, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

void FlipRotateControls::setFlipHorizontal(bool value) {
  // Besides ending the round trip from the owner, this saves loading and scaling the sample
  // picture again for nothing.
  if (value == _params.flipHorizontal) return;
  _params.flipHorizontal = value;
  refresh();
}

void FlipRotateControls::setFlipVertical(bool value) {
  if (value == _params.flipVertical) return;
  _params.flipVertical = value;
  refresh();
}

void FlipRotateControls::setRotation(int value) {
  // Values are compared and stored as given: 360 counts as different from 0 and would read
  // "Rotate: 360°", so the owner should pass 0 to 359.
  if (value == _params.rotation) return;
  _params.rotation = value;
  refresh();
}

void FlipRotateControls::refresh() {
  // The field is a plain QWidget because the preview class is local to the source file. The cast
  // holds as long as the constructor puts nothing but a FlipRotatePreview there.
  static_cast<FlipRotatePreview*>(_preview)->setPicture(
      previewPicture(_params.flipHorizontal, _params.flipVertical, _params.rotation));
  showOn(_horizontal, _params.flipHorizontal);
  showOn(_vertical, _params.flipVertical);
  if (_rotateLabel) _rotateLabel->setLabel(rotateLabel(_params.rotation));
}

// From 0 the subtraction gives -90, which is normalized to 270.
int FlipRotateControls::rotatedLeft(int rotation) { return FlipRotateTasks::normalizedRotation(rotation - 90); }

// From 270 the sum is 360, which is normalized to 0.
int FlipRotateControls::rotatedRight(int rotation) { return FlipRotateTasks::normalizedRotation(rotation + 90); }

QString FlipRotateControls::rotateLabel(int rotation) {
  return QStringLiteral("Rotate: ") + QString::number(rotation) + QStringLiteral("°");
}

QPixmap FlipRotateControls::previewPicture(bool flipHorizontal, bool flipVertical, int rotation) {
  QImage picture(kPicture);
  // An unreadable sample gives an empty pixmap, which the preview accepts.
  if (picture.isNull()) return {};
  // Scaling comes first, so that the mirroring and the smooth turn work on a small picture. The
  // height follows the aspect ratio.
  picture = picture.scaledToWidth(200, Qt::SmoothTransformation);
  // Mirroring must come before the turn, as the two cannot be swapped. With a horizontal flip and
  // 90°, the sample's left edge goes to the right and then to the bottom; turned first, it would
  // go to the top and stay there.
  picture = picture.mirrored(flipHorizontal, flipVertical);
  // Full turns skip the resampling. A quarter turn swaps the sides, so the result is then 200 high
  // instead of 200 wide, and the preview fits it anew when painting.
  if (rotation % 360 != 0) picture = picture.transformed(QTransform().rotate(rotation), Qt::SmoothTransformation);
  return QPixmap::fromImage(picture);
}
