#include "utils/task_helper/magick_limits.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include <QList>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include "utils/task_helper/task_helper_session.h"

namespace {

// Read on the UI thread's event loop only; one map per thread keeps other threads apart.
std::map<QString, MagickLimits>& magickLimitsCache() {
  thread_local std::map<QString, MagickLimits> cache;
  return cache;
}

// The resources read here, by the name both lists give them.
enum class MagickResource { width, height, area };

std::optional<MagickResource> magickResourceNamed(const QString& name) {
  const QString key = name.trimmed().toLower();
  if (key == QLatin1String("width")) return MagickResource::width;
  if (key == QLatin1String("height")) return MagickResource::height;
  if (key == QLatin1String("area")) return MagickResource::area;
  return std::nullopt;
}

// A figure as ImageMagick writes it: a decimal number with an SI prefix (K, M, G, T, P, E; "Ki"
// and the like count in 1024s) and a unit ("P" for pixels, "B" for bytes). `value` is the number
// it stands for; `halfStep` how far rounding the number to the digits ImageMagick prints could
// have moved it. ImageMagick 6 prints a prefixed figure with the prefix's place plus two
// significant digits (three for K, four for M, ...) and drops trailing zeros: "12.4KP" is any
// width from 12350 to 12450, "16KP" any from 15950 to 16050. More digits shown narrow it.
struct MagickFigure {
  double value = 0;
  double halfStep = 0;
};

std::optional<MagickFigure> readMagickFigure(const QString& text) {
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
  const int place = prefix.isEmpty() ? 0 : static_cast<int>(kPrefixes.indexOf(prefix)) + 1;
  const double scale = std::pow(base, place);
  const double number = (whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble();
  MagickFigure figure{number * scale, 0.0};
  // Without a prefix the number is whole and printed in full.
  if (place > 0 && number > 0) {
    const int shown = static_cast<int>(std::floor(std::log10(number))) + 1 + static_cast<int>(fraction.size());
    const int digits = std::max(place + 2, shown);
    const double step = std::pow(10.0, std::floor(std::log10(number)) + 1 - digits);
    figure.halfStep = 0.5 * step * scale;
  }
  return figure;
}

// A figure past what a size can be is unlimited.
constexpr double kMagickUnlimited = 9.2e18;

}  // namespace

std::optional<std::int64_t> MagickLimits::parseValue(const QString& text) {
  const std::optional<MagickFigure> figure = readMagickFigure(text);
  if (!figure || figure->value >= kMagickUnlimited) return std::nullopt;
  // The least value that prints so.
  return static_cast<std::int64_t>(std::ceil(figure->value - figure->halfStep - 1e-6));
}

std::optional<std::int64_t> MagickLimits::exactValue(const QString& text) {
  const std::optional<MagickFigure> figure = readMagickFigure(text);
  if (!figure || figure->value >= kMagickUnlimited) return std::nullopt;
  return static_cast<std::int64_t>(std::floor(figure->value + 1e-6));
}

namespace {

// The limit a printed figure stands for: the exact figure it was set from when one of `sources`
// prints so (the least, should several), or else the least value that prints so.
std::optional<std::int64_t> magickLimitFrom(const QString& printed, const QList<std::int64_t>& sources) {
  const std::optional<MagickFigure> figure = readMagickFigure(printed);
  if (!figure || figure->value >= kMagickUnlimited) return std::nullopt;
  const std::int64_t least = *MagickLimits::parseValue(printed);
  const double most = figure->value + figure->halfStep + 1e-6;
  std::optional<std::int64_t> exact;
  for (const std::int64_t source : sources) {
    if (source >= least && static_cast<double>(source) <= most && (!exact || source < *exact)) exact = source;
  }
  return exact.value_or(least);
}

// What `program -list <what>` prints, or nothing when it fails. Throws when it cannot start.
QCoro::Task<std::optional<QString>> magickList(QString program, QString what) {
  TaskHelperSessionPtr session = TaskHelperSession::create(program, {QStringLiteral("-list"), what}, {}, {});
  QCoro::Task<void> started = session->start();
  co_await std::move(started);
  QCoro::Task<int> exited = session->waitForExit();
  const int exitCode = co_await std::move(exited);
  if (exitCode != 0) co_return std::nullopt;
  co_return session->stdout();
}

QString magickMegapixels(std::int64_t pixels) { return QString::number(static_cast<double>(pixels) / 1e6, 'g', 6); }

}  // namespace

MagickLimits MagickLimits::parse(const QString& output, const QString& policies, const QProcessEnvironment& environment) {
  // The exact figures the limits may have been set from: the policy files' resource values and
  // the MAGICK_<NAME>_LIMIT variables.
  std::map<MagickResource, QList<std::int64_t>> sources;
  const auto addSource = [&sources](const QString& name, const QString& value) {
    const std::optional<MagickResource> resource = magickResourceNamed(name);
    const std::optional<std::int64_t> exact = exactValue(value);
    if (resource && exact) sources[*resource].append(*exact);
  };
  static const QRegularExpression field(QStringLiteral("^\\s*(Policy|name|value):\\s*(.*\\S)\\s*$"));
  bool inResource = false;
  QString name;
  for (const QString& line : policies.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = field.match(line);
    if (!m.hasMatch()) continue;
    if (m.captured(1) == QLatin1String("Policy")) {
      inResource = m.captured(2) == QLatin1String("Resource");
      name.clear();
    } else if (inResource && m.captured(1) == QLatin1String("name")) {
      name = m.captured(2);
    } else if (inResource && !name.isEmpty()) {
      addSource(name, m.captured(2));
    }
  }
  for (const QString& resource : {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("area")}) {
    const QString variable = QStringLiteral("MAGICK_%1_LIMIT").arg(resource.toUpper());
    if (environment.contains(variable)) addSource(resource, environment.value(variable));
  }

  MagickLimits limits;
  const auto setLimit = [&limits, &sources](const QString& name, const QString& value) {
    const std::optional<MagickResource> resource = magickResourceNamed(name);
    if (!resource) return;
    std::optional<std::int64_t>& limit = *resource == MagickResource::width    ? limits.width
                                         : *resource == MagickResource::height ? limits.height
                                                                               : limits.area;
    limit = magickLimitFrom(value, sources[*resource]);
  };
  const QStringList lines = output.split(QLatin1Char('\n'));
  static const QRegularExpression pair(QStringLiteral("^\\s*([A-Za-z][A-Za-z ]*):\\s*(\\S.*)$"));
  static const QRegularExpression rule(QStringLiteral("^\\s*-{10,}\\s*$"));
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines.at(i);
    if (const QRegularExpressionMatch m = pair.match(line); m.hasMatch()) {
      setLimit(m.captured(1), m.captured(2).trimmed());
      continue;
    }
    // The table form: a row of names, a rule of dashes, a row of values in the same order.
    if (i + 2 < lines.size() && rule.match(lines.at(i + 1)).hasMatch()) {
      const QStringList names = line.trimmed().split(spaces, Qt::SkipEmptyParts);
      const QStringList values = lines.at(i + 2).trimmed().split(spaces, Qt::SkipEmptyParts);
      if (names.size() != values.size()) continue;
      for (int k = 0; k < names.size(); ++k) setLimit(names.at(k), values.at(k));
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
    QCoro::Task<std::optional<QString>> listing = magickList(program, QStringLiteral("resource"));
    const std::optional<QString> resources = co_await std::move(listing);
    if (resources) {
      // Without the policies the printed figures are taken at their least.
      QCoro::Task<std::optional<QString>> policyListing = magickList(program, QStringLiteral("policy"));
      const std::optional<QString> policies = co_await std::move(policyListing);
      limits = parse(*resources, policies.value_or(QString()), QProcessEnvironment::systemEnvironment());
    }
  } catch (const std::exception&) {
    // A program that cannot start limits nothing here; its task fails and says why.
  }
  magickLimitsCache()[program] = limits;
  co_return limits;
}

void MagickLimits::forget() { magickLimitsCache().clear(); }
