/*
 * Keeps a selectable label's palette in step with the colour set: the events that can change which
 * set applies, or its colours, run applyColor before the normal label handling.
 */
#include "screens/home/themed_selectable_text.h"

#include <QEvent>
#include <QPalette>

#include "providers/theme_provider.h"

ThemedSelectableText::ThemedSelectableText(const QString& text, TextStyle style, ColorOf color, QWidget* parent)
    : QLabel(text, parent), _color(std::move(color)) {
  setFont(style.font());
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setCursor(Qt::IBeamCursor);
}

bool ThemedSelectableText::event(QEvent* event) {
  // It may be polished before it joins the colour set's holder: look again when shown.
  if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange || event->type() == QEvent::Show ||
      event->type() == ThemeProvider::themeChangedEventType()) {
    applyColor();
  }
  return QLabel::event(event);
}

void ThemedSelectableText::applyColor() {
  const QColor color = _color(ThemeProvider::of(this));
  // Skips needless palette changes. The attribute test matters the first time: an inherited text
  // colour may already match while the highlight colours are still unset.
  if (palette().color(QPalette::WindowText) == color && testAttribute(Qt::WA_SetPalette)) return;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  p.setColor(QPalette::Highlight, withOpacity(QColor::fromRgba(kAccentColor), 0.4));
  p.setColor(QPalette::HighlightedText, color);
  setPalette(p);
}
