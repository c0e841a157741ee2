#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// Whether a stored or entered path names a working ffmpeg or ImageMagick, and where the usual
// installs are. This is the one place that knows the ImageMagick name rule: the magick path may
// name `magick` (ImageMagick 7) or `convert` (ImageMagick 6, whose convert takes the same
// argument form).
class ToolPathTest {
 public:
  ToolPathTest() = delete;

  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

  // True when `path` ends with "ffmpeg" and running it with the single argument "-help" (no
  // shell, no input, at most the timeout) exits with 0. Any error gives false; nothing is reported.
  static QCoro::Task<bool> testManualFFmpegInstallation(QString path);
  // The same for a path that ends with "magick" or "convert".
  static QCoro::Task<bool> testManualMagickInstallation(QString path);

  // The name checks alone (case-sensitive suffixes); nothing runs.
  static bool namesFFmpeg(const QString& path);
  static bool namesMagick(const QString& path);

  // The first candidate that passes its test, in the order of the candidate lists, or nothing.
  static QCoro::Task<std::optional<QString>> checkOnAssumedFFmpegPaths();
  static QCoro::Task<std::optional<QString>> checkOnAssumedMagickPaths();

  // /usr/bin, /usr/local/bin, /snap/bin, then every absolute folder of PATH, each once.
  static QStringList assumedFolders();
  // "ffmpeg" in each folder, in folder order.
  static QStringList assumedFFmpegPaths();
  // "magick" in each folder, then "convert" in each folder: a magick anywhere wins.
  static QStringList assumedMagickPaths();

  // Tests: other folders to probe (nothing: the real ones) and a shorter timeout.
  static void setAssumedFoldersForTesting(std::optional<QStringList> folders);
  static void setTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);

 private:
  static QCoro::Task<bool> _runsHelp(QString path);
  static QCoro::Task<std::optional<QString>> _firstPassing(QStringList candidates, bool magick);
};
