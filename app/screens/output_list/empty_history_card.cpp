/*
 * Builds the placeholder from an icon and a text centred in a column, and paints the card behind
 * them itself, looking up the theme's colours at each paint.
 */
#include "screens/output_list/empty_history_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"

EmptyHistoryCard::EmptyHistoryCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("emptyHistoryCard"));
  // The squircle leaves the corners of the rectangle unpainted; with no background filled in, the
  // parent shows through there.
  setAttribute(Qt::WA_NoSystemBackground);
  // In a parent layout this holds the height at the 200 of sizeHint(), while the width may change.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* icon = new IconView(Icon::code(983943), 60, [](const Fh& set) { return set.secondaryText; });
  auto* text = new TextLabel(QStringLiteral("No history found."), TextStyle{18, 400, 0, std::nullopt},
                             [](const Fh& set) { return set.secondaryText; });
  text->setObjectName(QStringLiteral("emptyHistoryText"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 40, 20, 40);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

void EmptyHistoryCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box(rect());
  // The line is drawn inside the outline, so its full width stays within the widget and is not
  // clipped.
  const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(40));
  p.fillPath(shape.getOuterPath(box), set.surface);
  shape.paint(p, box);
}
