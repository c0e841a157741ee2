#include "utils/task_helper/magick_limits.h"

#include <cmath>
#include <exception>
#include <map>

#include <QRegularExpression>
#include <QStringList>

#include "utils/task_helper/task_helper_session.h"

namespace {

// Read on the UI thread's event loop only; one map per thread keeps other threads apart.
std::map<QString, MagickLimits>& magickLimitsCache() {
  thread_local std::map<QString, MagickLimits> cache;
  return cache;
}

void setMagickLimit(MagickLimits& limits, const QString& name, const QString& value) {
  const QString key = name.trimmed().toLower();
  std::optional<std::int64_t>* field = key == QLatin1String("width")    ? &limits.width
                                       : key == QLatin1String("height") ? &limits.height
                                       : key == QLatin1String("area")   ? &limits.area
                                                                        : nullptr;
  if (field) *field = MagickLimits::parseValue(value);
}

QString magickMegapixels(std::int64_t pixels) { return QString::number(static_cast<double>(pixels) / 1e6, 'g', 6); }

}  // namespace

std::optional<std::int64_t> MagickLimits::parseValue(const QString& text) {
  // A prefix is a letter before the unit: "16KP" is 16 kilopixels, "800P" 800 pixels.
  static const QRegularExpression pattern(
      QStringLiteral("^\\s*([0-9]+)(?:\\.([0-9]+))?\\s*(?:([KMGTPE])(i?)(?=[A-Za-z]))?[A-Za-z]*\\s*$"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QString whole = m.captured(1);
  const QString fraction = m.captured(2);
  const QString prefix = m.captured(3);
  const double base = m.captured(4).isEmpty() ? 1000.0 : 1024.0;
  static const QString kPrefixes = QStringLiteral("KMGTPE");
  const double scale = prefix.isEmpty() ? 1.0 : std::pow(base, kPrefixes.indexOf(prefix) + 1);
  double value = (whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble() * scale;
  // Six significant digits may have been rounded up: take the least value that prints so.
  QString digits = whole + fraction;
  while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  if (digits.size() >= 6) value -= 0.5 * std::pow(10.0, -fraction.size()) * scale;
  if (value >= 9.2e18) return std::nullopt;  // past what a size can be: unlimited
  return static_cast<std::int64_t>(std::ceil(value - 1e-6));
}

MagickLimits MagickLimits::parse(const QString& output) {
  MagickLimits limits;
  const QStringList lines = output.split(QLatin1Char('\n'));
  static const QRegularExpression pair(QStringLiteral("^\\s*([A-Za-z][A-Za-z ]*):\\s*(\\S.*)$"));
  static const QRegularExpression rule(QStringLiteral("^\\s*-{10,}\\s*$"));
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines.at(i);
    if (const QRegularExpressionMatch m = pair.match(line); m.hasMatch()) {
      setMagickLimit(limits, m.captured(1), m.captured(2).trimmed());
      continue;
    }
    // The table form: a row of names, a rule of dashes, a row of values in the same order.
    if (i + 2 < lines.size() && rule.match(lines.at(i + 1)).hasMatch()) {
      const QStringList names = line.trimmed().split(spaces, Qt::SkipEmptyParts);
      const QStringList values = lines.at(i + 2).trimmed().split(spaces, Qt::SkipEmptyParts);
      if (names.size() != values.size()) continue;
      for (int k = 0; k < names.size(); ++k) setMagickLimit(limits, names.at(k), values.at(k));
      i += 2;
    }
  }
  return limits;
}

QString MagickLimits::refusal(QSize size) const {
  if (width && size.width() > *width) {
    return QStringLiteral("wider than the %1 pixels ImageMagick makes here").arg(*width);
  }
  if (height && size.height() > *height) {
    return QStringLiteral("higher than the %1 pixels ImageMagick makes here").arg(*height);
  }
  if (area && size.width() > 0 && size.height() > 0 && std::int64_t(size.width()) * size.height() > *area) {
    return QStringLiteral("more than the %1 megapixels ImageMagick makes here").arg(magickMegapixels(*area));
  }
  return {};
}

QCoro::Task<MagickLimits> MagickLimits::of(QString program) {
  if (program.isEmpty()) co_return MagickLimits{};
  if (const auto known = magickLimitsCache().find(program); known != magickLimitsCache().end()) {
    co_return known->second;
  }
  MagickLimits limits;
  try {
    TaskHelperSessionPtr session =
        TaskHelperSession::create(program, {QStringLiteral("-list"), QStringLiteral("resource")}, {}, {});
    QCoro::Task<void> started = session->start();
    co_await std::move(started);
    QCoro::Task<int> exited = session->waitForExit();
    const int exitCode = co_await std::move(exited);
    if (exitCode == 0) limits = parse(session->stdout());
  } catch (const std::exception&) {
    // A program that cannot start limits nothing here; its task fails and says why.
  }
  magickLimitsCache()[program] = limits;
  co_return limits;
}

void MagickLimits::forget() { magickLimitsCache().clear(); }
