#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "utils/task_helper/media_information.h"
#include "utils/task_helper/process_result.h"
#include "utils/task_helper/run_stop.h"
#include "utils/task_helper/statistics.h"
#include "utils/task_helper/task_helper_session.h"

// The one place that knows where ffmpeg, ffprobe and magick are and how they are started.
// Processes get an argument list, never a shell. Used only on the event loop of its own thread.
class TaskHelperBase {
 public:
  using StatsCallback = std::function<void(const Statistics&)>;

  virtual ~TaskHelperBase() = default;

  // All absent until initialize has run.
  std::optional<QString> thumbnailsDir;
  std::optional<QString> appDir;
  std::optional<QString> ffmpegPath;
  std::optional<QString> ffprobePath;
  std::optional<QString> magickPath;
  // Where each magick run gets a temporary folder of its own ("magick-temp" in the app folder).
  std::optional<QString> magickTempDir;
  // ImageMagick's configuration of our own, read before the system's ("magick-config" in the app
  // folder): absent when it could not be written.
  std::optional<QString> magickConfigDir;

  // Sets the five paths and makes "thumbnails", the app folder and its "data" folder where
  // missing; removes the magick temporary folders that runs of an ended process left.
  // `tempDir` is taken and not used. Throws when a folder cannot be made.
  QCoro::Task<void> initialize(QString supportDir, QString ffmpegPath, QString magickPath,
                               QString tempDir);

  QString getFFmpeg() const;   // "not found" before initialize
  QString getFFprobe() const;  // "not found" before initialize
  QString getMagick() const;   // "no found" before initialize
  // Tervik's own picture program (pictures/), beside the running executable, and the first word
  // of an image command that runs it.
  static constexpr const char* kPicturesProgram = "tervik-pictures";
  static QString picturesProgram();

  // Starts ffmpeg for one command of a task ("-hwaccel auto -progress pipe:1 -y" + args) and
  // completes once it runs; its progress blocks become samples for `onStats`, their percentage
  // measured against `duration`. Throws when ffmpeg cannot be started.
  QCoro::Task<TaskHelperSessionPtr> runAsync(QStringList args, StatsCallback onStats,
                                                           std::chrono::microseconds duration);
  // Starts magick with `args` (see the convert rule in the source) and completes once it runs;
  // `args` that begin with the word "ffmpeg" start ffmpeg with the rest instead, its progress
  // counted in frames written (MagickProgress); those that begin with kPicturesProgram start it
  // with the rest, TERVIK_FFMPEG naming the ffmpeg to read through.
  // Its -monitor steps become one overall percentage (MagickProgress). It keeps its temporary
  // files (MAGICK_TEMPORARY_PATH) in a folder of its own under magickTempDir, which goes when
  // the run ends in any way (a queue's next run may take it first, when this one ended well);
  // what a killed program could not clean up goes with it.
  QCoro::Task<TaskHelperSessionPtr> runMagick(QStringList args, StatsCallback onStats);
  // ffprobe's report of `path`, or nothing when ffprobe fails or prints nothing. A report that
  // cannot be read is reported to this thread's catcher. Throws when ffprobe cannot be started.
  // A video whose fields ffprobe does not name also gets a short idet pass (FieldReading).
  QCoro::Task<std::optional<MediaInformation>> runProbe(QString path);
  // Runs ffmpeg with "-y -y" + args to its end; a non-zero exit is reported, the result returned.
  QCoro::Task<ProcessResult> runRawCommand(QStringList args);
  // As above; `stop` may end the run early (ffmpeg then exits with 255 and nothing is reported).
  QCoro::Task<ProcessResult> runRawCommand(QStringList args, std::shared_ptr<RunStop> stop);
  // Copies the embedded picture of `input` to `output`; never reports.
  QCoro::Task<ProcessResult> getAlbumCover(QString input, QString output);

  // Parsers of the programs' output pieces. Each piece is read on its own: nothing is buffered.
  static void parseStats(const QString& piece, const StatsCallback& onStats,
                         std::chrono::microseconds expected);
  // Seconds of "hours:minutes:seconds.fraction"; throws std::invalid_argument otherwise.
  static double parseTimeString(const QString& text);
  static void parseMagickStats(const QString& piece, const StatsCallback& onStats);

  // The argument list ffmpeg is started with for one command of a task.
  static QStringList ffmpegTaskArguments(const QStringList& args);
  // The argument list magick is started with for a task's `args`, given the stored program.
  static QStringList magickArguments(const QString& program, const QStringList& args);
  // `path` as an absolute path, so a name starting with "-" never reads as an option.
  static QString absolutePath(const QString& path);
  // Removes the run folders in `root` whose process has ended (each is named for its process's
  // id and start time), keeping those of processes that still run.
  static void sweepMagickTemp(const QString& root);
  // The name prefix of this process's run folders: "<pid>-<start time>-".
  static QString magickTempPrefix();

 private:
  void _setPaths(const QString& supportDir, const QString& ffmpeg, const QString& magick);
  QStringList _foldersToMake() const;
  QCoro::Task<TaskHelperSessionPtr> _startProcess(QStringList args, StatsCallback onStats,
                                                                std::chrono::microseconds duration);
  QCoro::Task<std::optional<MediaInformation>> _runProbe(QString path);
  // Runs `program` with `args` to its end. Throws when it cannot be started.
  static QCoro::Task<ProcessResult> _runToEnd(QString program, QStringList args);
};
