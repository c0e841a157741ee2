#include "worker/task_failure_reason.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int kReasonLines = 2;
constexpr int kReasonMaxLength = 400;

bool isNoiseLine(const QString& line) {
  static const QStringList prefixes = {QStringLiteral("Conversion failed!"),
                                       QStringLiteral("Press [q]"),
                                       QStringLiteral("Stream mapping:"),
                                       QStringLiteral("Input #"),
                                       QStringLiteral("Output #"),
                                       QStringLiteral("ffmpeg version"),
                                       QStringLiteral("built with"),
                                       QStringLiteral("configuration:"),
                                       QStringLiteral("frame="),
                                       QStringLiteral("size="),
                                       QStringLiteral("video:"),
                                       QStringLiteral("Exiting normally")};
  // Indented lines list streams, metadata and library versions.
  if (line.front().isSpace()) return true;
  for (const QString& prefix : prefixes) {
    if (line.startsWith(prefix)) return true;
  }
  thread_local const QRegularExpression monitor(QStringLiteral(R"(\d+ of \d+, \d+% complete$)"));
  if (monitor.match(line).hasMatch()) return true;
  // What encoders say while they are closed after the failure, and a consequence line that
  // names no cause: they come last and would hide the line that says what went wrong.
  thread_local const QRegularExpression closing(QStringLiteral(
      R"(frames left in the queue on closing$|^\[aac @ [^\]]*\] Qavg: |^Error initializing output stream [0-9:]+ -- *$)"));
  return closing.match(line).hasMatch();
}

QString seconds(std::chrono::microseconds value) {
  return QString::number(static_cast<double>(value.count()) / 1e6, 'f', 2) + QStringLiteral(" s");
}

}  // namespace

namespace TaskFailureReason {

QString missingInput(const QStringList& inputs) {
  for (const QString& input : inputs) {
    if (!input.isEmpty() && !QFileInfo::exists(input)) {
      return QStringLiteral("The input “%1” no longer exists.").arg(QFileInfo(input).fileName());
    }
  }
  return {};
}

QString fromErrorOutput(const QString& errorOutput, const QString& tool, int exitCode) {
  thread_local const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
  // "[libopus @ 0x5617...]" names the part that failed; its address tells the user nothing.
  thread_local const QRegularExpression address(QStringLiteral(R"( @ 0x[0-9a-fA-F]+\])"));
  const QStringList lines = errorOutput.split(lineBreak, Qt::SkipEmptyParts);
  QStringList kept;
  for (auto it = lines.crbegin(); it != lines.crend() && kept.size() < kReasonLines; ++it) {
    QString line = *it;
    if (line.trimmed().isEmpty() || isNoiseLine(line)) continue;
    line.replace(address, QStringLiteral("]"));
    kept.prepend(line.trimmed());
  }
  if (kept.isEmpty()) return QStringLiteral("%1 ended with exit code %2.").arg(tool).arg(exitCode);
  QString reason = kept.join(QLatin1Char('\n'));
  if (reason.size() > kReasonMaxLength) reason = reason.left(kReasonMaxLength - 1) + QStringLiteral("…");
  return reason;
}

QString ofToolRun(const QStringList& inputs, const QString& errorOutput, const QString& tool, int exitCode) {
  const QString missing = missingInput(inputs);
  return missing.isEmpty() ? fromErrorOutput(errorOutput, tool, exitCode) : missing;
}

QString shortOutput(std::chrono::microseconds actual, std::chrono::microseconds expected) {
  return QStringLiteral(
             "The output is %1 long where %2 was expected: the input may be damaged or cut short. "
             "The file was kept.")
      .arg(seconds(actual), seconds(expected));
}

QString noVideoStream() { return QStringLiteral("The output has no video stream: its inputs gave it no picture."); }

}  // namespace TaskFailureReason
