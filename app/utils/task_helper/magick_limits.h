#pragma once

#include <cstdint>
#include <optional>

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

// The largest picture the installed ImageMagick will make, as its `-list resource` prints the
// policy: the widest, the highest, and the most pixels of one picture. Past width or height it
// refuses outright ("width or height exceeds limit"); past the area it moves the picture to its
// disk cache, which the usual policy caps at about the same size (1 GiB against 128 MP of 8
// bytes), so a larger one fails late or crawls on disk. An absent limit is unlimited or unknown.
struct MagickLimits {
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> area;

  // The limits in the output of `-list resource`: ImageMagick 7 and recent 6 print one
  // "Name: value" line per resource, older 6 releases a table of names over a row of values.
  // A resource missing or unreadable stays unlimited. The printed figures are rounded ("12.4KP"
  // for a width of 12360): each is read as the exact figure it was set from when one prints so,
  // a resource value of `policies` (the output of `-list policy`) or a MAGICK_WIDTH_LIMIT,
  // MAGICK_HEIGHT_LIMIT or MAGICK_AREA_LIMIT of `environment`, and else as the least value that
  // prints so: nothing ImageMagick refuses is admitted.
  static MagickLimits parse(const QString& output, const QString& policies = QString(),
                            const QProcessEnvironment& environment = QProcessEnvironment());
  // A resource value as `-list resource` prints it: a decimal number with an SI prefix (K, M, G,
  // T, P, E; "Ki" and the like count in 1024s) and a unit ("P" for pixels, "B" for bytes), or
  // "unlimited" (nothing). It is taken at the low end of its rounding (ImageMagick 6 prints a
  // prefixed figure to the prefix's place plus two significant digits: three for K, four for M),
  // so a picture the limit admits is admitted by ImageMagick too.
  static std::optional<std::int64_t> parseValue(const QString& text);
  // A resource value as a policy or the environment sets it, in the same form, read exactly.
  static std::optional<std::int64_t> exactValue(const QString& text);

  // Why a picture of `size` cannot be made ("" when it can); a side of 0 or less is unknown and
  // is not checked, nor then is the area.
  QString refusal(QSize size) const;

  // The limits of the ImageMagick program at `program` (`convert` or `magick`), read with
  // `-list resource` and `-list policy` once per program path and kept for the run. Nothing is
  // limited when the program is not set or its limits cannot be read: the run then tells. Never
  // fails.
  static QCoro::Task<MagickLimits> of(QString program);
  // Forgets every program's limits (a test changes what a path prints).
  static void forget();

  bool operator==(const MagickLimits&) const = default;
};
