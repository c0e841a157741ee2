/*
 * Shows text in the secondary colour, either painted by TextLabel or, when selectable, by a QLabel
 * laid over the whole widget. The QLabel keeps its colours in a palette, so event() refreshes them
 * on theme changes, on showing and on a new parent.
 */
#include "widgets/subtitle_text.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "providers/theme_provider.h"

SubtitleText::SubtitleText(const QString& label, bool selectable, QWidget* parent)
    : TextLabel(label, textStyle(), [](const Fh& set) { return set.secondaryText; }, parent) {
  if (!selectable) return;
  // The toolkit's label brings mouse selection and the standard copy menu.
  _selectable = new QLabel(label, this);
  _selectable->setFont(font());
  _selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _selectable->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_selectable);
  updateSelectableColors();
}

void SubtitleText::paintEvent(QPaintEvent* event) {
  // The child label draws the text itself; painting it here too would show it twice.
  if (_selectable) return;
  TextLabel::paintEvent(event);
}

bool SubtitleText::event(QEvent* event) {
  if (_selectable && (event->type() == ThemeProvider::themeChangedEventType() ||
                      event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
    updateSelectableColors();
  }
  return TextLabel::event(event);
}

// Needs the child label, so it may be called only in selectable mode.
void SubtitleText::updateSelectableColors() {
  const Fh& set = ThemeProvider::of(this);
  QPalette palette = _selectable->palette();
  palette.setColor(QPalette::WindowText, set.secondaryText);
  palette.setColor(QPalette::Text, set.secondaryText);
  palette.setColor(QPalette::Highlight, QColor::fromRgba(kAccentColor));
  palette.setColor(QPalette::HighlightedText, set.text);
  _selectable->setPalette(palette);
}
