/*
 * Replaces Fusion's look for scroll bars, sliders and menu panels, and hands the rest back to it
 * through QProxyStyle. Layout and painting are tied together: subControlRect places the parts of a
 * scroll bar, and drawComplexControl asks the proxy for that same thumb rectangle, so what is
 * drawn matches what the mouse hits. Colours come from the widget's theme at paint time, while the
 * sizes in pixelMetric are fixed. polish prepares menus for the rounded panel that drawPrimitive
 * paints.
 */
#include "widgets/app_style.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "providers/theme_provider.h"
#include "widgets/squircle_border.h"

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::install() {
  // A second call keeps the installed style, which spares the widgets another round of unpolish
  // and polish.
  if (qobject_cast<AppStyle*>(QApplication::style())) return;
  // QApplication takes ownership of the style and deletes the one it replaces.
  QApplication::setStyle(new AppStyle());
}

void AppStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // Hover tints of the toolkit's own controls are off; the kit's controls draw their own hover
  // from enter and leave events.
  if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
      qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) {
    // This has to follow the base polish, because Fusion turns hover on for these controls.
    widget->setAttribute(Qt::WA_Hover, false);
  }
  if (qobject_cast<QMenu*>(widget)) {
    // Room for the squircle corners.
    widget->setAttribute(Qt::WA_TranslucentBackground, true);
    // A window system shadow would follow the rectangular window and not the rounded panel inside
    // it.
    widget->setWindowFlag(Qt::NoDropShadowWindowHint, true);
  }
}

void AppStyle::unpolish(QWidget* widget) {
  if (qobject_cast<QMenu*>(widget)) widget->setAttribute(Qt::WA_TranslucentBackground, false);
  QProxyStyle::unpolish(widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent:
      return 4;
    case PM_SliderThickness:
      return 16;
    case PM_SliderLength:
    case PM_SliderControlThickness:
      return 8;
    case PM_MenuPanelWidth:
      return 2;
    case PM_MenuHMargin:
      return 4;
    case PM_MenuVMargin:
      return 6;
    case PM_TextCursorWidth:
      // Hides the toolkit's text cursor for widgets that paint their own, as AccentLineEdit does;
      // other widgets fall through to the base width.
      if (widget && widget->property(kOwnCursorProperty).toBool()) return 0;
      break;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ScrollBar_Transient:
      // Transient bars fade out and lie over the content; 0 keeps them in place with space of
      // their own.
      return 0;
    case SH_ScrollBar_ContextMenu:
      return 0;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl subControl, const QWidget* widget) const {
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      // No arrow buttons: the groove is the whole bar.
      const bool horizontal = bar->orientation == Qt::Horizontal;
      const QRect r = bar->rect;
      const int grooveLength = horizontal ? r.width() : r.height();
      const int range = bar->maximum - bar->minimum;
      const int minLength = proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget);
      // With nothing to scroll (range 0) the thumb fills the groove, and its position below
      // becomes 0.
      int sliderLength = grooveLength;
      if (range > 0) {
        // The thumb takes the share of the content that one page shows: page 200, range 600 and
        // groove 400 give 200 * 400 / 800 = 100. The product is made in 64 bits because a long
        // document could overflow int.
        sliderLength = static_cast<int>(qint64(bar->pageStep) * grooveLength / (range + bar->pageStep));
        // std::clamp needs its lower bound to be no larger than the upper one, so the minimum is
        // itself capped for a bar shorter than the smallest thumb.
        sliderLength = std::clamp(sliderLength, std::min(minLength, grooveLength), grooveLength);
      }
      // The thumb travels only over the groove it does not cover, 400 - 100 = 300 pixels in the
      // example above, so its far end meets the end of the bar at the maximum.
      const int position = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                   grooveLength - sliderLength, bar->upsideDown);
      QRect result;
      const auto span = [&](int from, int length) {
        return horizontal ? QRect(r.left() + from, r.top(), length, r.height())
                          : QRect(r.left(), r.top() + from, r.width(), length);
      };
      switch (subControl) {
        case SC_ScrollBarGroove:
          result = r;
          break;
        case SC_ScrollBarSlider:
          result = span(position, sliderLength);
          break;
        // The areas before and after the thumb, together with the thumb, fill the groove without
        // gap or overlap, so a click on the track pages toward the pointer.
        case SC_ScrollBarSubPage:
          result = span(0, position);
          break;
        case SC_ScrollBarAddPage:
          result = span(position + sliderLength, grooveLength - position - sliderLength);
          break;
        default:
          result = QRect();
          break;
      }
      // The rectangles above are laid out left to right; this mirrors them inside the bar for
      // right-to-left layouts.
      return visualRect(bar->direction, r, result);
    }
  }
  return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  const ThemeData theme = ThemeProvider::of(widget).themeData();
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->fillRect(bar->rect, theme.scrollbarTrackColor);
      // Going through the proxy, and not straight to this class, keeps the result right if another
      // style wraps this one.
      const QRectF thumb = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
      const double radius = theme.scrollbarThickness / 2;
      painter->setPen(Qt::NoPen);
      painter->setBrush(theme.scrollbarThumbColor);
      painter->drawRoundedRect(thumb, radius, radius);
      painter->restore();
      return;
    }
  }
  if (control == CC_Slider) {
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      const QRectF handle = proxy()->subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
      const QPointF centre = handle.center();
      const double track = theme.sliderTrackHeight;
      const QRectF r = slider->rect;
      painter->setPen(Qt::NoPen);
      if (slider->orientation == Qt::Horizontal) {
        const double y = centre.y() - track / 2;
        // The track is inset by half a handle at both ends, because the handle's centre cannot go
        // further: a handle 8 wide starts the track 4 pixels in.
        const double left = r.left() + handle.width() / 2;
        const double right = r.right() - handle.width() / 2;
        painter->setBrush(theme.sliderInactiveTrackColor);
        painter->drawRect(QRectF(left, y, right - left, track));
        painter->setBrush(theme.sliderActiveTrackColor);
        painter->drawRect(QRectF(left, y, centre.x() - left, track));
      } else {
        const double x = centre.x() - track / 2;
        const double top = r.top() + handle.height() / 2;
        const double bottom = r.bottom() - handle.height() / 2;
        painter->setBrush(theme.sliderInactiveTrackColor);
        painter->drawRect(QRectF(x, top, track, bottom - top));
        painter->setBrush(theme.sliderActiveTrackColor);
        // A vertical slider is filled from the bottom up to the handle, so the active part lies
        // below the centre.
        painter->drawRect(QRectF(x, centre.y(), track, bottom - centre.y()));
      }
      const bool pressed = slider->activeSubControls & SC_SliderHandle && slider->state & State_Sunken;
      const double radius = theme.sliderThumbRadius;
      // A soft shadow stands for the thumb's elevation (higher while pressed).
      painter->setBrush(QColor(0, 0, 0, pressed ? 60 : 40));
      // Drawn before the thumb, which then covers all but a rim: the shadow is half a pixel larger
      // in radius and sits 0.5 lower, or 1 lower while pressed.
      painter->drawEllipse(centre + QPointF(0, pressed ? 1.0 : 0.5), radius + 0.5, radius + 0.5);
      painter->setBrush(theme.sliderThumbColor);
      painter->drawEllipse(centre, radius, radius);
      painter->restore();
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  if (element == PE_PanelMenu || element == PE_FrameMenu) {
    // The panel branch below already strokes the border, so a separate frame would paint Fusion's
    // rectangle over the rounded shape.
    if (element == PE_FrameMenu) return;
    const ThemeData theme = ThemeProvider::of(widget).themeData();
    // One pixel stays free on each side, so the antialiased edge is not cut off at the window's
    // border.
    const QRectF rect = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const SquircleBorder shape(
        BorderSide{theme.popupMenuBorderColor, theme.popupMenuBorderWidth, BorderSide::Style::solid,
                   BorderSide::strokeAlignInside},
        BorderRadius::circular(theme.popupMenuRadius));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape.getOuterPath(rect), theme.popupMenuColor);
    // The border follows the fill, which would otherwise cover it, as the stroke lies inside the
    // shape.
    shape.paint(*painter, rect);
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}
