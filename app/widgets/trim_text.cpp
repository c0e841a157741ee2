/*
 * Formats a trim range through TrimTimes and lays the texts out in one row, built once in the
 * constructor. The two static formatters use nothing but their arguments, so they work without a
 * widget.
 */
#include "widgets/trim_text.h"

#include <QHBoxLayout>

#include "utils/trim_times.h"
#include "widgets/icon_view.h"
#include "widgets/subtitle_text.h"
#include "widgets/text_label.h"

TrimText::TrimText(std::optional<std::chrono::microseconds> start,
                   std::optional<std::chrono::microseconds> end, QWidget* parent)
    : QWidget(parent), _empty(!start.has_value()) {
  // Leaves before any layout or child exists, so an empty instance stays at the fixed size of
  // zero.
  if (_empty) {
    setFixedSize(0, 0);
    return;
  }
  const auto secondary = [](const Fh& set) { return set.secondaryText; };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new IconView(Icon::code(60254), 16, secondary, this));
  row->addWidget(new TextLabel(rangeText(start, end), SubtitleText::textStyle(), secondary, this));
  row->addWidget(new SubtitleText(QStringLiteral("→"), false, this));
  row->addWidget(new TextLabel(lengthText(start, end), SubtitleText::textStyle(), secondary, this));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString TrimText::rangeText(std::optional<std::chrono::microseconds> start,
                            std::optional<std::chrono::microseconds> end) {
  // The start alone decides whether there is text; an unset end is passed on as zero.
  if (!start) return {};
  const TrimTimes::Shown shown = TrimTimes::shown(*start, end.value_or(std::chrono::microseconds(0)));
  return shown.start + QStringLiteral(" - ") + shown.end;
}

QString TrimText::lengthText(std::optional<std::chrono::microseconds> start,
                             std::optional<std::chrono::microseconds> end) {
  if (!start) return {};
  // Takes the length from the same TrimTimes result as rangeText(), so both follow one set of
  // formatting rules.
  return TrimTimes::shown(*start, end.value_or(std::chrono::microseconds(0))).length;
}
