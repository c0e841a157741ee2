/*
 * Converts durations, decimal numbers, byte counts and colours to and from text, and does the
 * arithmetic for fitting one rectangle into another. parseDuration() hands its seconds to
 * roundDecimalText() so that ties are settled on the written digits, and turns to a double only
 * when that gives nothing. The functions keep no state between calls beyond constant patterns and
 * unit names.
 */
#include "utils/helpers.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

namespace DurationExtension {

namespace {

QString twoDigits(std::int64_t value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

}  // namespace

QString fmt(std::chrono::microseconds duration) {
  using namespace std::chrono;
  const std::int64_t hours = duration_cast<std::chrono::hours>(duration).count();
  const std::int64_t wholeMinutes = duration_cast<std::chrono::minutes>(duration).count();
  // 3725 s is 1 hour and 62 whole minutes: 62 - 60 = 2 minutes, 3725 - 3720 = 5 seconds, shown as
  // "01:02:05".
  const std::int64_t minutes = wholeMinutes - 60 * hours;
  const std::int64_t secs = duration_cast<std::chrono::seconds>(duration).count() - 60 * wholeMinutes;
  if (hours < 1) return twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
  return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
}

int seconds(std::chrono::microseconds duration) {
  using namespace std::chrono;
  const std::int64_t wholeMinutes = duration_cast<std::chrono::minutes>(duration).count();
  return static_cast<int>(duration_cast<std::chrono::seconds>(duration).count() - 60 * wholeMinutes);
}

}  // namespace DurationExtension

std::optional<std::int64_t> roundDecimalText(const QString& text, int scaleDigits) {
  // The groups are sign, whole digits and fraction digits. Either digit group may be empty, so
  // ".5" and "5." match; the check for both being empty turns away "", "+" and ".". \d matches
  // ASCII digits only here, which the subtraction of '0' below relies on.
  static const QRegularExpression plain(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
  const auto m = plain.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QString whole = m.captured(2);
  const QString fraction = m.captured(3);
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  const bool negative = m.captured(1) == QLatin1String("-");

  // Keep `scaleDigits` fraction digits; the first dropped digit decides the rounding.
  const QString kept = fraction.left(scaleDigits).leftJustified(scaleDigits, QLatin1Char('0'));
  // "12.3455" with 3 digits keeps "345" and drops a "5", so 12345 becomes 12346. "7" with 6 digits
  // is padded to 7000000.
  const bool roundUp = fraction.size() > scaleDigits && fraction.at(scaleDigits) >= QLatin1Char('5');

  // 128 bits leave room for one more digit before the limit is checked, so the multiplication
  // itself cannot overflow.
  __int128 magnitude = 0;
  for (const QChar c : whole + kept) {
    magnitude = magnitude * 10 + (c.unicode() - '0');
    if (magnitude > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  }
  if (roundUp) ++magnitude;
  // Rounding up may have stepped just past the limit. Keeping the magnitude within the positive
  // range also means the negation below cannot overflow.
  if (magnitude > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  const auto result = static_cast<std::int64_t>(magnitude);
  return negative ? -result : result;
}

std::optional<std::chrono::microseconds> parseDuration(const QString& text) {
  // split() gives at least one part even for empty text, so the last part exists. Parts are
  // counted from the end, and any before the hours are ignored: "1:02:03.5" gives 3600000000 +
  // 120000000 + 3500000 microseconds.
  const QStringList parts = text.split(QLatin1Char(':'));
  const auto wholeOrZero = [](const QString& part) -> std::int64_t {
    bool ok = false;
    const qlonglong v = part.toLongLong(&ok);
    return ok ? v : 0;
  };
  const qsizetype n = parts.size();
  const std::int64_t hours = n >= 3 ? wholeOrZero(parts.at(n - 3)) : 0;
  const std::int64_t minutes = n >= 2 ? wholeOrZero(parts.at(n - 2)) : 0;

  std::int64_t micros = 0;
  const QString last = parts.at(n - 1);
  if (const auto exact = roundDecimalText(last, 6)) {
    micros = *exact;
  } else {
    // Reached for notations such as "1e3", which gives 1000000000 microseconds, and for seconds
    // too large for the exact route. Text that is no number leaves `micros` at 0.
    bool ok = false;
    const double secs = last.trimmed().toDouble(&ok);
    if (ok) {
      const double scaled = secs * 1e6;
      // 9.2e18 lies just under the signed 64-bit maximum, so llround() stays in range.
      if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return std::nullopt;
      micros = std::llround(scaled);  // halves away from zero
    }
  }

  std::int64_t total = 0;
  // Signed overflow is undefined behaviour, so every product and sum is checked before its result
  // is used.
  if (__builtin_mul_overflow(hours, std::int64_t{3600000000}, &total)) return std::nullopt;
  std::int64_t minuteMicros = 0;
  if (__builtin_mul_overflow(minutes, std::int64_t{60000000}, &minuteMicros)) return std::nullopt;
  if (__builtin_add_overflow(total, minuteMicros, &total)) return std::nullopt;
  if (__builtin_add_overflow(total, micros, &total)) return std::nullopt;
  return std::chrono::microseconds(total);
}

std::chrono::microseconds calculateSpeedyDuration(std::chrono::microseconds duration, double factor) {
  // Written as a negation so that NaN is refused too.
  if (!(factor > 0)) throw std::invalid_argument("Speed factor must be greater than 0");
  // The part below a millisecond is cut before dividing: 10.0005 s at factor 1.5 is 10000 / 1.5,
  // giving 6667 ms.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  // std::llround rounds halves away from zero.
  return std::chrono::milliseconds(std::llround(static_cast<double>(ms) / factor));
}

DurationInputFormatter::EditValue DurationInputFormatter::formatEditUpdate(const EditValue& /*oldValue*/,
                                                                        const EditValue& newValue) const {
  QString built;
  int digits = 0;
  for (const QChar c : newValue.text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;  // drops ":" and anything else
    // The colon goes in before the third and fifth digit, not right after the second and fourth,
    // so "12" has no trailing colon that would come back each time the user deletes it. "12345"
    // becomes "12:34:5".
    if (digits == 2 || digits == 4) built += QLatin1Char(':');
    built += c;
    ++digits;
  }
  return EditValue{built, static_cast<int>(built.size())};
}

QString formatBytes(std::int64_t bytes) {
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
  if (bytes < 1) return QStringLiteral("0 B");
  int i = 0;
  __int128 unit = 1;
  // Stopping at 4 keeps `i` inside the unit table, whose last entry is TB.
  while (i < 4 && unit * 1024 <= bytes) {
    unit *= 1024;
    ++i;
  }
  // Hundredths rounded on the exact quotient, halfway going up (1152 bytes give 1.13 KB).
  const __int128 hundredths = (static_cast<__int128>(bytes) * 200 + unit) / (2 * unit);
  // For 1152 bytes the quotient is (230400 + 1024) / 2048 = 113, split into 1 and 13. The unit was
  // chosen before rounding, so 1048575 bytes read "1024.00 KB", not "1.00 MB".
  const auto whole = static_cast<std::int64_t>(hundredths / 100);
  const auto frac = static_cast<int>(hundredths % 100);
  return QStringLiteral("%1.%2 %3")
      .arg(whole)
      .arg(frac, 2, 10, QLatin1Char('0'))
      .arg(QLatin1String(units[i]));
}

QSizeF resizeWithRatio(QSizeF size, QSizeF box) {
  // The tighter axis decides: 1920x1080 in a 960x960 box has scales 0.5 and 0.89, giving 960x540.
  const double scale = std::min(box.width() / size.width(), box.height() / size.height());
  return QSizeF(size.width() * scale, size.height() * scale);
}

QSizeF adjustAspectRatio(QSizeF size, double ratio) {
  // A ratio narrower than that of `size` is limited by the height, otherwise by the width: in
  // 1920x1080, ratio 1 gives 1080x1080 and ratio 2 gives 1920x960.
  if (ratio < size.width() / size.height()) return QSizeF(size.height() * ratio, size.height());
  return QSizeF(size.width(), size.width() / ratio);
}

QSizeF getRelativeSmallSize(QSizeF fullSize, QSizeF shownSize, QSizeF part) {
  return QSizeF(part.width() * shownSize.width() / fullSize.width(),
                part.height() * shownSize.height() / fullSize.height());
}

QPointF getInnerRectOffset(QSizeF outer, QSizeF inner) {
  // The offsets are negative when `inner` is larger than `outer`.
  return QPointF((outer.width() - inner.width()) / 2, (outer.height() - inner.height()) / 2);
}

bool isPaddingColorText(const QString& text) {
  // Anchored as a whole: "$" alone would let a trailing newline through.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("blur|#[0-9a-fA-F]{6}")));
  // Narrower than colorFromHex(): the forms with 3 or 8 digits, or without "#", do not pass here.
  return pattern.match(text).hasMatch();
}

std::optional<QColor> colorFromHex(const QString& text) {
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
      QStringLiteral("#?([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})")));
  if (!pattern.match(text).hasMatch()) return std::nullopt;
  QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
  digits = digits.toUpper();
  // Short form: each digit is doubled, so "1AF" becomes "11AAFF".
  if (digits.size() == 3) {
    QString doubled;
    for (const QChar c : digits) doubled += QString(2, c);
    digits = doubled;
  }
  // Without an alpha pair the colour is opaque. Alpha goes in front because fromRgba() takes
  // 0xAARRGGBB.
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  bool ok = false;
  const uint argb = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor::fromRgba(argb);
}

QString colorToHex(const QColor& colour) {
  const QRgb rgb = colour.rgba();
  return QStringLiteral("#%1%2%3")
      .arg(qRed(rgb), 2, 16, QLatin1Char('0'))
      .arg(qGreen(rgb), 2, 16, QLatin1Char('0'))
      .arg(qBlue(rgb), 2, 16, QLatin1Char('0'))
      .toUpper();
}

QString createUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString namedCountMessage(const QStringList& paths, const QString& one, const QString& many, int shown) {
  const qsizetype count = paths.size();
  QStringList names;
  // cleanPath() removes a trailing slash; without it fileName() would be empty for a folder
  // written as "media/Old/".
  for (qsizetype i = 0; i < count && i < shown; ++i) names << QFileInfo(QDir::cleanPath(paths[i])).fileName();
  QString text = QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
  // No paths, or `shown` of 0 or below: the sentence ends without a colon and list.
  if (names.isEmpty()) return text + QLatin1Char('.');
  text += QStringLiteral(": ") + names.join(QStringLiteral(", "));
  // The rest is counted from the names really listed: 5 paths with 3 shown end in " and 2 more".
  if (count > names.size()) text += QStringLiteral(" and %1 more").arg(count - names.size());
  return text + QLatin1Char('.');
}

QString namedFilesMessage(const QStringList& paths, const QString& one, const QString& many, int shown) {
  return namedCountMessage(paths, QStringLiteral("file ") + one, QStringLiteral("files ") + many, shown);
}
