#pragma once

#include <array>
#include <functional>

#include <QString>
#include <QStringView>
#include <QStringList>

#include "utils/task_helper/statistics.h"

// One percentage for a whole ImageMagick run. With "-monitor" given before the input, ImageMagick
// reports each step of the run on its own, each from 0 to 100 %: the reading, every operation
// that works on the pixels, the writing. The steps are counted from the argument list and each
// takes an equal share of the run, the writing the last one. A step the count did not foresee
// holds the percentage where it is: it never goes back. An ffmpeg run that writes an animation
// for an image tool ("-frames:v" n given, "-progress" to standard output), and the picture
// program's "tiff-pages" run with such an ffmpeg command, move with the frames written: each
// "frame=" line is that share of n. Tervik's own "gif-pack" is one step: its "save image" lines
// give the whole run's percentage.
class MagickProgress {
 public:
  using StatsCallback = std::function<void(const Statistics&)>;
  // The run's two output streams: each keeps its own unfinished line.
  enum class Stream { output, error };

  explicit MagickProgress(const QStringList& args);

  // Reads one piece of a stream of the run's output (monitor lines end with a carriage return, a
  // step's last one also with a newline) and hands a sample to `onStats` for the first line and
  // for each line that moves the percentage. A line split between pieces is read once its end
  // has come.
  void feed(const QString& piece, const StatsCallback& onStats, Stream stream = Stream::error);

  double percentage() const { return _percentage; }
  int steps() const { return _steps; }

  // How many monitored steps `args` make: reading and writing, and the operations that report.
  static int stepsOf(const QStringList& args);

 private:
  void _readLine(const QString& line, const StatsCallback& onStats);
  void _advance(QStringView tag, double stepPercent, const StatsCallback& onStats);
  // Hands `overall` on when it moves the percentage forward.
  void _report(double overall, const StatsCallback& onStats);

  int _steps;
  int _frames = 0;  // the frames an ffmpeg run writes; 0 for a magick run
  int _step = -1;
  QString _tag;
  bool _writing = false;
  double _percentage = 0.0;
  bool _sent = false;
  // Per stream: the start of a line whose end has not come yet, and whether the line in progress
  // grew too long to be a monitor line (the rest of it is skipped).
  std::array<QString, 2> _unfinished;
  std::array<bool, 2> _overlong{false, false};
};
