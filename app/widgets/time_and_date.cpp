/*
 * Builds the widgets that close an output row: a spacer that takes the free width, then a label
 * whose text comes from timeTookText.
 */
#include "widgets/time_and_date.h"

#include <QSizePolicy>
#include <QWidget>

#include "utils/helpers.h"
#include "widgets/text_label.h"

QString timeTookText(std::chrono::microseconds timeTook) {
  using namespace std::chrono;
  // Below one second the cast drops the fraction: 999,999 µs gives " 999 ms" and 400 µs gives " 0
  // ms".
  const QString text = timeTook >= seconds(1)
                           ? DurationExtension::fmt(timeTook)
                           : QString::number(duration_cast<milliseconds>(timeTook).count()) + QStringLiteral(" ms");
  // The unit stays in lower case: "MS" reads as another unit.
  return QStringLiteral(" ") + text;
}

QList<QWidget*> getTimeAndDate(std::optional<std::chrono::microseconds> timeTook, QWidget* context,
                               bool pending) {
  if (pending) return {};
  auto* spacer = new QWidget(context);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  spacer->setObjectName(QStringLiteral("flexibleSpace"));
  // The spacer comes first and is returned even when no time is known.
  QList<QWidget*> views{spacer};
  if (!timeTook) return views;
  views.append(new TextLabel(timeTookText(*timeTook), TextStyle{11, 400, 0, std::nullopt},
                             [](const Fh& set) { return set.secondaryText; }, context));
  return views;
}
