#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Small pure helpers shared by views and command builders: duration texts, byte sizes, a few
// size computations and colour <-> hex text. Durations are signed counts of microseconds.

namespace DurationExtension {

// Clock form without milliseconds: "04:05" below an hour, "01:02:03" from an hour on
// (125 hours give "125:00:00"). Every part is truncated, never rounded.
QString fmt(std::chrono::microseconds duration);
// The seconds within the current minute, 0 to 59.
int seconds(std::chrono::microseconds duration);

}  // namespace DurationExtension

// [[hours:]minutes:]seconds, seconds with an optional fraction; unreadable parts count 0.
// The seconds are taken to the nearest microsecond, halfway away from zero. Null when the
// result cannot be computed (seconds that are not finite, or out of range).
std::optional<std::chrono::microseconds> parseDuration(const QString& text);

// A decimal number written as text ("12.3455", "-0.5", "7"), times 10^`scaleDigits`, rounded to
// a whole number with halves away from zero, computed on the digits themselves so that a tie in
// the text stays a tie (binary doubles would turn 12.3455 into 12.345499...). Null when the text
// is not plain decimal notation or the result does not fit.
std::optional<std::int64_t> roundDecimalText(const QString& text, int scaleDigits);

// The length of a clip played `factor` times faster: whole milliseconds / factor, to the nearest
// millisecond (halfway away from zero). Throws std::invalid_argument for a factor of 0 or below.
std::chrono::microseconds calculateSpeedyDuration(std::chrono::microseconds duration, double factor);

// Formats what the user types into a time field as HH:MM:SS: keeps digits, drops typed ":",
// and inserts ":" after the second and fourth digit. The cursor goes to the end.
class DurationInputFormatter {
 public:
  struct EditValue {
    QString text;
    int cursor = 0;  // a collapsed selection
    bool operator==(const EditValue&) const = default;
  };

  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const;
};

// "0 B" below 1; otherwise two decimals and B, KB, MB, GB or TB ("1.50 KB").
// Sizes of 1024^5 bytes and more stay in TB ("1024.00 TB").
QString formatBytes(std::int64_t bytes);

// `size` scaled to fit `box`, keeping its aspect (may be larger than `size`).
QSizeF resizeWithRatio(QSizeF size, QSizeF box);
// The largest size of `ratio` (width / height) inside `size`.
QSizeF adjustAspectRatio(QSizeF size, double ratio);
// `part`, measured against `fullSize`, scaled per axis to `shownSize`.
QSizeF getRelativeSmallSize(QSizeF fullSize, QSizeF shownSize, QSizeF part);
// Top-left corner of `inner` centred in `outer` placed at the origin.
QPointF getInnerRectOffset(QSizeF outer, QSizeF inner);

// "#RGB", "#RRGGBB" or "#AARRGGBB" (the "#" optional, any case); null for any other text.
std::optional<QColor> colorFromHex(const QString& text);
// True for "blur" or a plain "#RRGGBB" (any case): the only padding texts that may be spliced
// into a filter graph, whether typed, picked or read back from a stored record.
bool isPaddingColorText(const QString& text);
// "#RRGGBB", upper case; alpha left out.
QString colorToHex(const QColor& colour);

// A new random identifier (UUID version 4) as lower-case text without braces.
QString createUuidV4();

// A message about some paths that names them: "1 " + `one`, or "N " + `many`, then ": ", the
// last parts of the first `shown` paths and " and M more" for the rest, then ".".
// ("2 folders have no media files: Holidays, Old.")
QString namedCountMessage(const QStringList& paths, const QString& one, const QString& many, int shown = 3);
// The same about files: "1 file " + `one` or "N files " + `many`, then the names.
// ("2 files are not video files: a.txt, b.doc.")
QString namedFilesMessage(const QStringList& paths, const QString& one, const QString& many, int shown = 3);
