#include "utils/task_helper/magick_progress.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QHash>
#include <QStringView>

namespace {

// Longer than any monitor line: a step's name, a file name of at most PATH_MAX bytes, a count.
constexpr qsizetype kMagickLongestLine = 16 * 1024;

// Takes the digits at the end of `text` off it: nothing when it does not end with one.
std::optional<QStringView> takeTrailingNumber(QStringView& text) {
  qsizetype start = text.size();
  while (start > 0 && text[start - 1] >= QLatin1Char('0') && text[start - 1] <= QLatin1Char('9')) --start;
  if (start == text.size()) return std::nullopt;
  const QStringView number = text.sliced(start);
  text.truncate(start);
  return number;
}

// Takes `piece` off the end of `text`; false when it does not end with it.
bool takeTrailing(QStringView& text, QStringView piece) {
  if (!text.endsWith(piece)) return false;
  text.chop(piece.size());
  return true;
}

// A monitor line, "<tag>[<file>]: <n> of <m>, <p>% complete", read back from its end so that
// nothing inside the file name is read as progress: its tag (the step, "load image", "resize
// image", ...) and its percentage. Nothing for any other line.
std::optional<std::pair<QStringView, QStringView>> monitorLine(QStringView line) {
  QStringView rest = line;
  if (!takeTrailing(rest, u"% complete")) return std::nullopt;
  const std::optional<QStringView> percent = takeTrailingNumber(rest);
  if (!percent || !takeTrailing(rest, u", ") || !takeTrailingNumber(rest) || !takeTrailing(rest, u" of ") ||
      !takeTrailingNumber(rest) || !takeTrailing(rest, u"]: ")) {
    return std::nullopt;
  }
  const qsizetype open = rest.indexOf(QLatin1Char('['));
  if (open < 0) return std::nullopt;
  return std::make_pair(rest.first(open), *percent);
}

// How many monitored steps each operation adds (colour reduction reports three).
const QHash<QString, int>& magickReportingOperations() {
  static const QHash<QString, int> kSteps{
      {QStringLiteral("-resize"), 1}, {QStringLiteral("-extent"), 1}, {QStringLiteral("-gaussian-blur"), 1},
      {QStringLiteral("-colors"), 3}, {QStringLiteral("-rotate"), 1}, {QStringLiteral("-crop"), 1},
      {QStringLiteral("-flip"), 1},   {QStringLiteral("-flop"), 1},   {QStringLiteral("-coalesce"), 1},
      {QStringLiteral("-remap"), 1},
  };
  return kSteps;
}

}  // namespace

MagickProgress::MagickProgress(const QStringList& args) : _steps(stepsOf(args)) {
  const qsizetype frames = args.indexOf(QStringLiteral("-frames:v"));
  // The picture program's "tiff-pages" prints "frame=" with each page it writes, as ffmpeg's
  // progress does with each frame.
  const bool counted = args.contains(QStringLiteral("-progress")) || args.value(0) == QStringLiteral("tiff-pages");
  if (frames >= 0 && counted) _frames = std::max(0, args.value(frames + 1).toInt());
}

int MagickProgress::stepsOf(const QStringList& args) {
  // Tervik's own GIF rewrite reads and writes frame by frame: one step, reported as its writing.
  if (args.value(0) == QStringLiteral("gif-pack")) return 1;
  int steps = 2;  // reading and writing
  for (const QString& arg : args) steps += magickReportingOperations().value(arg, 0);
  return steps;
}

void MagickProgress::feed(const QString& piece, const StatsCallback& onStats, Stream stream) {
  const std::size_t at = stream == Stream::output ? 0 : 1;
  QString& unfinished = _unfinished[at];
  bool& overlong = _overlong[at];
  qsizetype start = 0;
  for (qsizetype i = 0; i < piece.size(); ++i) {
    const QChar c = piece.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    if (!overlong) {
      unfinished += QStringView(piece).sliced(start, i - start);
      _readLine(unfinished, onStats);
    }
    unfinished.clear();
    overlong = false;
    start = i + 1;
  }
  if (overlong) return;
  unfinished += QStringView(piece).sliced(start);
  // A monitor line is a step's name, a file name and a count: one this long is something else.
  if (unfinished.size() > kMagickLongestLine) {
    unfinished.clear();
    overlong = true;
  }
}

void MagickProgress::_readLine(const QString& line, const StatsCallback& onStats) {
  if (_frames > 0) {
    if (!line.startsWith(QStringLiteral("frame="))) return;
    bool ok = false;
    const int written = QStringView(line).sliced(6).trimmed().toInt(&ok);
    if (ok) _report(std::clamp(100.0 * written / _frames, 0.0, 100.0), onStats);
    return;
  }
  const auto monitor = monitorLine(line);
  if (!monitor) return;
  bool ok = false;
  const double value = monitor->second.toDouble(&ok);
  _advance(monitor->first, ok ? std::clamp(value, 0.0, 100.0) : 0.0, onStats);
}

void MagickProgress::_advance(QStringView tag, double stepPercent, const StatsCallback& onStats) {
  if (tag != _tag || _step < 0) {
    _tag = tag.toString();
    // The writing takes the last share, whatever came before; a step past the count stays in
    // the last share before it.
    // "save image", or "Save/Image/<folder>" for a file named with its folder.
    if (tag.startsWith(QStringLiteral("save"), Qt::CaseInsensitive) || _writing) {
      _writing = true;
      _step = _steps - 1;
    } else {
      _step = std::min(_step + 1, _steps - 2);
    }
  }
  _report((static_cast<double>(_step) + stepPercent / 100.0) / static_cast<double>(_steps) * 100.0, onStats);
}

void MagickProgress::_report(double overall, const StatsCallback& onStats) {
  // Most lines do not move it: rounding never lifts a value past one it does not exceed.
  if (_sent && overall <= _percentage) return;
  // Two decimals, as the outputs page shows it.
  const double rounded = QString::number(overall, 'f', 2).toDouble();
  if (_sent && rounded <= _percentage) return;
  _sent = true;
  _percentage = rounded;
  Statistics sample = Statistics::getDefault();
  sample.percentage = _percentage;
  if (onStats) onStats(sample);
}
