#include "worker/task_failure_reason.h"

#include <csignal>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/statvfs.h>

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
  if (closing.match(line).hasMatch()) return true;
  // An encoder's report of what it made (x264's, x265's and SVT's summaries at close, their
  // notes at open): figures of the work, never why it failed.
  thread_local const QRegularExpression statistics(QStringLiteral(
      R"(^\[[^\]]*\] (frame [IPB]:|mb [IPB] |8x8 transform|direct mvs|coded y,|i16 v,|i8 v,|i4 v,|i8c dc,)"
      R"(|Weighted P-Frames|ref [PB] L[01]|kb/s:|consecutive B-frames|SSIM |PSNR |final ratefactor|using cpu capabilities|264 - core )"
      R"(|profile [^,]*, level )|^x265 \[info\]: |^encoded \d+ frames in |^Svt\[info\]: )"));
  return statistics.match(line).hasMatch();
}

// Errors of the system that end any tool's work whatever it was doing: they are the reason, and
// what the tool says after them are consequences.
QString systemErrorIn(const QStringList& lines) {
  static const QStringList errors = {QStringLiteral("No space left on device"), QStringLiteral("Disk quota exceeded"),
                                     QStringLiteral("File too large"), QStringLiteral("Input/output error")};
  for (const QString& line : lines) {
    for (const QString& error : errors) {
      if (line.contains(error)) return error;
    }
  }
  return {};
}

QString seconds(std::chrono::microseconds value) {
  return QString::number(static_cast<double>(value.count()) / 1e6, 'f', 2) + QStringLiteral(" s");
}

// Less room than this on the output's disk after a failed run: the disk ran out of it. A writer
// that fails on a full disk leaves less than one of its buffers free.
constexpr unsigned long long kFullDiskBytes = 1024 * 1024;

// `shownError`: the system's error the run's end shows, for an error output that names none.
QString reasonFromErrorOutput(const QString& errorOutput, const QString& tool, int exitCode,
                              const QString& shownError) {
  thread_local const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
  // "[libopus @ 0x5617...]" names the part that failed; its address tells the user nothing.
  thread_local const QRegularExpression address(QStringLiteral(R"( @ 0x[0-9a-fA-F]+\])"));
  const QStringList lines = errorOutput.split(lineBreak, Qt::SkipEmptyParts);
  QStringList kept;
  QString systemError = systemErrorIn(lines);
  if (systemError.isEmpty()) systemError = shownError;
  const qsizetype wanted = systemError.isEmpty() ? kReasonLines : kReasonLines - 1;
  for (auto it = lines.crbegin(); it != lines.crend() && kept.size() < wanted; ++it) {
    QString line = *it;
    if (line.trimmed().isEmpty() || isNoiseLine(line)) continue;
    line.replace(address, QStringLiteral("]"));
    kept.prepend(line.trimmed());
  }
  if (!systemError.isEmpty()) kept.prepend(systemError);
  if (kept.isEmpty()) return QStringLiteral("%1 ended with exit code %2.").arg(tool).arg(exitCode);
  QString reason = kept.join(QLatin1Char('\n'));
  if (reason.size() > kReasonMaxLength) reason = reason.left(kReasonMaxLength - 1) + QStringLiteral("…");
  return reason;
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

QList<InputStamp> stampInputs(const QStringList& inputs) {
  QList<InputStamp> stamps;
  for (const QString& input : inputs) {
    const QFileInfo info(input);
    stamps << (info.exists() ? InputStamp{info.size(), info.lastModified().toMSecsSinceEpoch()} : InputStamp{});
  }
  return stamps;
}

QString changedInput(const QStringList& inputs, const QList<InputStamp>& before) {
  if (before.size() != inputs.size()) return {};
  const QList<InputStamp> now = stampInputs(inputs);
  for (qsizetype i = 0; i < inputs.size(); ++i) {
    if (now[i] != before[i]) {
      return QStringLiteral("The input “%1” changed while it was read.").arg(QFileInfo(inputs[i]).fileName());
    }
  }
  return {};
}

QString fromErrorOutput(const QString& errorOutput, const QString& tool, int exitCode) {
  return reasonFromErrorOutput(errorOutput, tool, exitCode, QString());
}

QString systemErrorOf(const RunEnd& end) {
  if (end.exitSignal == SIGXFSZ) return QStringLiteral("File too large");
  if (end.outputPath.isEmpty()) return {};
  struct statvfs disk {};
  const QByteArray folder = QFile::encodeName(QFileInfo(end.outputPath).absolutePath());
  if (::statvfs(folder.constData(), &disk) != 0 || disk.f_blocks == 0) return {};
  // Root may write into the blocks kept back for it; anyone else may not.
  const unsigned long long blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  if (blocks * disk.f_frsize < kFullDiskBytes) return QStringLiteral("No space left on device");
  return {};
}

QString ofToolRun(const QStringList& inputs, const QString& errorOutput, const QString& tool, int exitCode,
                  const QList<InputStamp>& before, const RunEnd& end) {
  if (QString missing = missingInput(inputs); !missing.isEmpty()) return missing;
  if (QString changed = changedInput(inputs, before); !changed.isEmpty()) return changed;
  return reasonFromErrorOutput(errorOutput, tool, exitCode, systemErrorOf(end));
}

QString shortOutput(std::chrono::microseconds actual, std::chrono::microseconds expected) {
  return QStringLiteral(
             "The output is %1 long where %2 was expected: the input may be damaged or cut short. "
             "The file was kept.")
      .arg(seconds(actual), seconds(expected));
}

QString noVideoStream() { return QStringLiteral("The output has no video stream: its inputs gave it no picture."); }

}  // namespace TaskFailureReason
