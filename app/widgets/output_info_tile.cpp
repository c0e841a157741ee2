/*
 * Shows a label beside a value that wraps, both selectable and coloured from the current theme.
 * Each text widget keeps a function that picks its colour from a theme set and runs it again
 * whenever the theme, the parent or the visibility changes. The wrapping text reports a height for
 * each width, which lets a layout give the row as much height as its lines take.
 */
#include "widgets/output_info_tile.h"

#include <cmath>

#include <QEvent>
#include <QTextDocument>
#include <QHBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/text_style.h"

SelectableLabel::SelectableLabel(const QString& text, double fontSize, ColorOf color, QWidget* parent)
    : QLabel(text, parent), _color(std::move(color)) {
  setFont(TextStyle{fontSize, 400, 0, std::nullopt}.font());
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setContentsMargins(0, 0, 0, 0);
  applyColors();
}

void SelectableLabel::applyColors() {
  const Fh& set = ThemeProvider::of(this);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, _color(set));
  palette.setColor(QPalette::Text, _color(set));
  palette.setColor(QPalette::Highlight, QColor::fromRgba(kAccentColor));
  palette.setColor(QPalette::HighlightedText, set.text);
  setPalette(palette);
}

bool SelectableLabel::event(QEvent* event) {
  // A new parent or a first show can come after the constructor has picked its colours, so they
  // are picked again then. The setPalette call this leads to sends an event of another type, so it
  // does not loop.
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::ParentChange) {
    applyColors();
  }
  return QLabel::event(event);
}

WrappingSelectableText::WrappingSelectableText(const QString& text, TextStyle style, ColorOf color, Qt::Alignment alignment,
                               QWidget* parent)
    : QTextEdit(parent), _color(std::move(color)), _alignment(alignment) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFont(style.font());
  // heightForWidth measures with the same zero margin; the two must stay equal, or the last line
  // would be cut off or space left below it.
  document()->setDocumentMargin(0);
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document()->setDefaultTextOption(option);
  setPlainText(text);
  viewport()->setAutoFillBackground(false);
  viewport()->setCursor(Qt::IBeamCursor);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // A layout asks heightForWidth only when the size policy carries this flag.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  applyColors();
}

QSize WrappingSelectableText::sizeHint() const {
  // Rounded up with one pixel to spare, so that a fraction lost does not wrap the last word: an
  // ideal width of 103.2 gives 105.
  const int width = static_cast<int>(std::ceil(document()->idealWidth())) + 1;
  return QSize(width, heightForWidth(width));
}

QSize WrappingSelectableText::minimumSizeHint() const { return QSize(20, QFontMetrics(font()).height()); }

// Lays the text out in a document of its own, because setting a text width on the shown one would
// wrap it anew at each question from the layout. Font, margin, wrap mode and alignment have to
// match the shown document's for the height to be right.
int WrappingSelectableText::heightForWidth(int width) const {
  QTextDocument measure;
  measure.setDocumentMargin(0);
  measure.setDefaultFont(font());
  measure.setDefaultTextOption(document()->defaultTextOption());
  measure.setPlainText(toPlainText());
  // A negative text width would turn wrapping off, so a width of 0 or less is measured as 1.
  measure.setTextWidth(std::max(1, width));
  return static_cast<int>(std::ceil(measure.size().height()));
}

void WrappingSelectableText::applyColors() {
  const Fh& set = ThemeProvider::of(this);
  QPalette palette = this->palette();
  // Together with the viewport's auto-fill being off, this lets what lies behind the text show
  // through.
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, _color(set));
  palette.setColor(QPalette::Highlight, QColor::fromRgba(kAccentColor));
  palette.setColor(QPalette::HighlightedText, set.text);
  setPalette(palette);
}

bool WrappingSelectableText::event(QEvent* event) {
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::ParentChange) {
    applyColors();
  }
  return QTextEdit::event(event);
}

OutputInfoTile::OutputInfoTile(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  _label = new SelectableLabel(label, 12, [](const Fh& set) { return set.text; });
  _label->setObjectName(QStringLiteral("infoLabel"));
  _value = new WrappingSelectableText(value, TextStyle{12, 400, 0, std::nullopt},
                              [](const Fh& set) { return set.secondaryText; }, Qt::AlignRight);
  _value->setObjectName(QStringLiteral("infoValue"));
  // Kept at the top so that the label stays level with the value's first line when the value
  // wraps. The value's stretch of 1 gives it the width left over.
  layout->addWidget(_label, 0, Qt::AlignTop);
  layout->addWidget(_value, 1);
}
