/*
 * Shows one string as a colour or a picture, told apart by a leading "#", and offers a menu to
 * replace it. A menu choice goes through choose(), which hands a picked path to the owner, or
 * reports the solid colour and then toggles the colour panel. Nothing chosen is stored here: the
 * swatch shows a new value only when the owner calls setValue() or builds another swatch. As the
 * owner may do the latter inside a callback, place and serial number lead from an old swatch to
 * its successor. The label's text decides whether the menu is visible, and painting follows that.
 */
#include "widgets/wv_background_image.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "models/tool_catalogue.h"
#include "providers/theme_provider.h"
#include "theme.h"
#include "utils/helpers.h"
#include "widgets/checkerboard_painter.h"
#include "widgets/color_picker_panel.h"
#include "widgets/file_picker.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"
#include "widgets/wv_color_picker.h"

namespace {

// Orders swatches by when they were made.
quint64 nextSerial() {
  // The first swatch gets 1 and each later one a higher number, so newest() can tell by comparison
  // which of two was made last.
  static quint64 serial = 0;
  return ++serial;
}

MyPopupMenuEntry* menuItem(const QString& label, const QString& value) {
  auto* face = new TextLabel(label, TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
  return new MyPopupMenuItem(value, {}, true, 26, face);
}

}  // namespace

WVBackgroundImage::WVBackgroundImage(const QString& value, std::function<void(const QColor&)> onColorChanged,
                                     std::function<void(const QString&)> onImagePicked,
                                     std::function<void()> onSolidColor, bool compact, QWidget* parent)
    : QWidget(parent),
      _value(value),
      _onColorChanged(std::move(onColorChanged)),
      _onImagePicked(std::move(onImagePicked)),
      _onSolidColor(std::move(onSolidColor)),
      _compact(compact),
      _serial(nextSerial()) {
  setObjectName(QStringLiteral("backgroundSwatch"));
  const int side = compact ? 70 : 90;
  setFixedSize(side, side);
  setAttribute(Qt::WA_Hover);
  // A file that cannot be loaded leaves a null pixmap; paintEvent() then draws no picture and the
  // checkerboard stays in view.
  if (isPicture()) _picture = QPixmap(_value);
  // Made before the menu, which takes it as its child; its text comes from refreshLabel() at the
  // end.
  _label = new TextLabel(QString(), TextStyle{compact ? 10.0 : 11.0, 500, 0, std::nullopt},
                         [](const Fh&) { return QColor(Qt::black); });
  _menu = new MyPopupMenuButton(
      MyPopupMenuButton::Options{
          .itemBuilder =
              [] {
                return QList<MyPopupMenuEntry*>{menuItem(QStringLiteral("Solid color"), QString::fromLatin1(kSolidColor)),
                                                menuItem(QStringLiteral("Pick an image"), QString::fromLatin1(kPickImage))};
              },
          .initialValue = QString::fromLatin1(isPicture() ? kPickImage : kSolidColor),
          .onSelected = [this](const QVariant& choice) { choose(choice.toString()); },
          .iconPadding = QMargins(4, 2, 4, 2),
          .child = _label,
      },
      this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_menu, 0, Qt::AlignCenter);
  // Uses both the label and the menu, so it must follow their creation.
  refreshLabel();
}

// An open panel outlives a swatch its owner rebuilt: it keeps the owner's callback.
WVBackgroundImage::~WVBackgroundImage() = default;

void WVBackgroundImage::setValue(const QString& value) {
  // An unchanged value returns here, which spares loading the picture again.
  if (value == _value) return;
  _value = value;
  _picture = isPicture() ? QPixmap(_value) : QPixmap();
  _menu->setInitialValue(QString::fromLatin1(isPicture() ? kPickImage : kSolidColor));
  refreshLabel();
  update();
}

void WVBackgroundImage::choose(const QString& item) {
  if (item == QLatin1String(kPickImage)) {
    const std::optional<QStringList> picked = pickFiles(this, ToolCatalogue::imageExtensions());
    if (!picked || picked->isEmpty()) return;  // cancelled: nothing changes
    // Where several files were picked, only the first counts.
    if (_onImagePicked) _onImagePicked(picked->first());
  } else if (item == QLatin1String(kSolidColor)) {
    // The owner may rebuild (and so delete) this swatch when the picture record goes.
    QPointer<WVBackgroundImage> self(this);
    if (_onSolidColor) _onSolidColor();
    // A rebuild made a new swatch here: it owns the overlay, placed where this one stands (the
    // new one is laid out only later).
    if (self) newest()->toggleOverlay(this);
  }
}

// Searches the whole window, so the new swatch need not share this one's parent. With serials 4
// and 9 at one place, swatch 4 finds 9, while 9 finds itself. Swatches that were given no place
// compare as equal, so an owner with several in a window must set distinct places.
WVBackgroundImage* WVBackgroundImage::newest() {
  WVBackgroundImage* found = this;
  for (WVBackgroundImage* other : window()->findChildren<WVBackgroundImage*>()) {
    if (other->_place == _place && other->_serial > found->_serial) found = other;
  }
  return found;
}

void WVBackgroundImage::toggleOverlay(QWidget* placedAt) {
  const std::optional<QColor> colour = colorFromHex(_value);
  ColorPanel::Params params;
  params.start = colour.value_or(QColor::fromRgba(kAccentColor));
  // A picture's path is no text for the hex field, so the field then starts with black's.
  params.text = _value.startsWith(QLatin1Char('#')) ? _value : QStringLiteral("#000000");
  params.gap = MyColorPicker::kPanelSize.height() - ColorPanel::heightFor(0);
  // Captures a copy of the callback and not this, because the panel can still report colours after
  // the swatch is deleted.
  params.onChanged = [onChanged = _onColorChanged](const QColor& c) {
    if (onChanged) onChanged(c);
  };
  // mapTo() needs top to be an ancestor of placedAt, so the old and the new swatch must stand in
  // the same window.
  QWidget* top = window();
  ColorPanel::toggle(this,
                     WVColorPicker::panelPosition(placedAt->mapTo(top, QPoint(0, 0)), placedAt->width(), top->size(),
                                                  WVColorPicker::kBackgroundShift),
                     std::move(params));
}

ColorPanel* WVBackgroundImage::overlay() const { return ColorPanel::of(this); }

QString WVBackgroundImage::labelText() const {
  if (_hovered) return QStringLiteral(" Change ");
  return isPicture() ? QString() : _value;
}

void WVBackgroundImage::setHovered(bool hovered) {
  _hovered = hovered;
  refreshLabel();
  // The white box behind the label is painted by this widget, so it must repaint when the menu
  // appears, goes or changes its text.
  update();
}

void WVBackgroundImage::refreshLabel() {
  const QString text = labelText();
  _label->setLabel(text);
  // Over a picture the text is empty unless hovered; hiding the menu then also removes the white
  // box, which is drawn only for a visible menu.
  _menu->setVisible(!text.isEmpty());
}

void WVBackgroundImage::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void WVBackgroundImage::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

void WVBackgroundImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const double radius = _compact ? 6 : 12;
  // Half a pixel inwards keeps the 1 pixel border inside the widget: at a side of 90 the box runs
  // from 0.5 to 89.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);
  p.save();
  p.setClipPath(shape);
  // Stays visible through a translucent colour and beside a picture that does not fill the square.
  CheckerboardPainter{}.paint(p, box);
  if (!isPicture()) {
    p.fillRect(box, colorFromHex(_value).value_or(QColor::fromRgba(kAccentColor)));
  } else if (!_picture.isNull()) {
    // The whole picture is fitted and centred: 200 by 100 in a side of 90 becomes 90 by 45, placed
    // at x 0 and y 22.
    const QSize fitted = _picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, _picture);
  }
  // Ends the clip before the border is drawn, since the border's outer half lies outside the
  // clipped shape and would be cut off.
  p.restore();
  if (_menu->isVisible()) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(_menu->geometry()), 4, 4);
  }
  p.setPen(QPen(set.border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box, radius, radius);
}
