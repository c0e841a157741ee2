/*
 * Draws the boxed face of an option menu and builds the rows listed under it. The face paints its
 * box first and then lets TextLabel put the text on top. Rows are MyPopupMenuItem objects wrapped
 * around labels. Text colours travel as functions of the theme's set, not as fixed colours, so the
 * same label code serves each theme.
 */
#include "widgets/popup_menus/option_menu_face.h"

#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/my_popup_menu_item.h"

namespace {

constexpr double kFaceRadius = 6;

TextLabel::ColorOf rowColor(bool current, bool secondary, double opacity = 1.0) {
  return [current, secondary, opacity](const Fh& set) {
    // Being current wins over the other two arguments: the row is opaque white whatever
    // `secondary` and `opacity` say.
    if (current) return QColor(Qt::white);
    return withOpacity(secondary ? set.secondaryText : set.text, opacity);
  };
}

}  // namespace

OptionMenuFace::OptionMenuFace(const QString& text, bool compact, double fontSize, QWidget* parent)
    : TextLabel(text, TextStyle{fontSize, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; }, parent) {
  setInset(compact ? QMargins(4, 2, 4, 2) : QMargins(10, 4, 10, 4));
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OptionMenuFace::paintEvent(QPaintEvent* event) {
  {
    // Qt allows one active painter per widget, so the inner block destroys this one before the
    // base class paints.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    p.setPen(QPen(set.border, 1));
    p.setBrush(set.surface);
    // A 1-wide pen is centred on its path. Half a unit of inset keeps the whole line inside: at
    // width 100 the path runs from 0.5 to 99.5 and the line covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kFaceRadius, kFaceRadius);
  }
  TextLabel::paintEvent(event);
}

namespace OptionMenuRows {

MyPopupMenuItem* singleLine(const QString& value, const QString& label, bool current, bool enabled, double height,
                            double fontSize, bool secondary) {
  auto* face = new TextLabel(label, TextStyle{fontSize, 400, 0, std::nullopt}, rowColor(current, secondary));
  return new MyPopupMenuItem(value, {}, enabled, height, face);
}

MyPopupMenuItem* twoLines(const QString& value, const QString& name, const QString& subtitle, bool current,
                          double nameSize, double subtitleSize) {
  auto* face = new QWidget;
  auto* column = new QVBoxLayout(face);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new TextLabel(name, TextStyle{nameSize, 400, 0, std::nullopt}, rowColor(current, false)));
  column->addWidget(new TextLabel(subtitle, TextStyle{subtitleSize, 400, 0, std::nullopt},
                                  rowColor(current, false, current ? 1.0 : 0.6)));
  face->setFont(TextStyle{nameSize, 400, 0, std::nullopt}.font());
  return new MyPopupMenuItem(value, {}, true, 48, face);
}

}  // namespace OptionMenuRows
