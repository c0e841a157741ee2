/*
 * Stacks a small caption above a control in a new parentless widget, which the caller takes into
 * its own layout.
 */
#include "screens/video/panel_parts.h"

#include <QVBoxLayout>
#include <QWidget>

#include "widgets/text_label.h"

namespace PanelParts {

QWidget* labelledColumn(const QString& label, QWidget* control, double maxWidth) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* text = new TextLabel(label, TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
  // A crowded row keeps every label whole.
  text->setMinimumWidth(text->sizeHint().width());
  layout->addWidget(text);
  layout->addWidget(control, 0, Qt::AlignLeft);
  // The cast drops any fraction, so 100.9 caps the column at 100 pixels; zero or a negative width
  // sets no cap.
  if (maxWidth > 0) column->setMaximumWidth(static_cast<int>(maxWidth));
  column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return column;
}

}  // namespace PanelParts
