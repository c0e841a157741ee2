#include "utils/task_helper/task_helper_base.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>

#include "utils/app_folders.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/json_read.h"
#include "utils/task_helper/field_reading.h"
#include "utils/task_helper/magick_progress.h"
#include "utils/task_helper/measured_length.h"
#include "utils/task_helper/process_stamp.h"

namespace {

const QString kNotFound = QStringLiteral("not found");

// Argument lists are built outside the coroutines and handed to co_await as named values:
// GCC 12 cannot keep a braced list in a coroutine frame and destroys some temporaries made inside
// a co_await expression twice.
QStringList probeArguments(const QString& path) {
  // Warnings, not quiet: "Estimating duration from bitrate" tells a guessed length.
  return {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-print_format"),
          QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
          QStringLiteral("-show_chapters"), path};
}

QStringList albumCoverArguments(const QString& input, const QString& output) {
  return {QStringLiteral("-y"), QStringLiteral("-y"), QStringLiteral("-i"), input, QStringLiteral("-an"),
          QStringLiteral("-vcodec"), QStringLiteral("copy"), output};
}

QStringList withLeading(QStringList leading, const QStringList& args) {
  leading += args;
  return leading;
}

QStringList rawArguments(const QStringList& args) {
  return withLeading({QStringLiteral("-y"), QStringLiteral("-y")}, args);
}

void reportUnreadableProbe(const ProcessResult& result, const std::exception& e) {
  // C++ keeps no stack trace of the failure: the part after the marker stays empty.
  ErrorCatcher::instance()._handleAsyncError(result.stderr + QString::fromUtf8(e.what()),
                                             result.stdout + QStringLiteral("\n =======stacktrace======\n "),
                                             QStringLiteral("ffmpeg"));
}

void reportFailedCommand(const ProcessResult& result) {
  ErrorCatcher::instance()._handleAsyncError(result.stderr, result.stdout, QStringLiteral("ffmpeg"));
}

// The information of a finished probe: nothing for a failed or silent ffprobe, nothing and one
// report for output that is not a readable report.
std::optional<MediaInformation> readProbe(const ProcessResult& result) {
  if (result.stdout.isEmpty() || result.exitCode != 0) return std::nullopt;
  try {
    const QByteArray text = result.stdout.toUtf8();
    return MediaInformation::fromJson(json_read::parseDocument(std::string_view(text.constData(), text.size())));
  } catch (const std::exception& e) {
    reportUnreadableProbe(result, e);
  }
  return std::nullopt;
}

// ImageMagick 6 reads an animated PNG ("APNG:") through ffmpeg, whose raw output keeps a steady
// pace: frames of uneven delays come out repeated (200 frames as 299 pages). Found before the
// system's, this delegate has ffmpeg hand on each frame once; it is otherwise the system's.
constexpr char kMagickDelegates[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<delegatemap>\n"
    "  <delegate decode=\"video:decode\" command=\"&quot;ffmpeg&quot; -nostdin -v -1 -i &quot;%i&quot; -vframes %S "
    "-vsync passthrough -vcodec pam -an -f rawvideo -y &quot;%u.pam&quot; 2&gt; &quot;%u&quot;\"/>\n"
    "</delegatemap>\n";

// Whether ImageMagick's configuration of our own is in `folder`, put there whole where it was not
// (another running copy may read it meanwhile).
bool placeMagickConfig(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("delegates.xml"));
  const QByteArray wanted(kMagickDelegates);
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == wanted) return true;
  if (!QDir().mkpath(folder)) return false;
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(wanted) == wanted.size() && file.commit();
}

// The application's environment with ImageMagick's temporary files in `scratch` and its
// configuration read from `config` first (when given). Kept while the same folders serve run after
// run: building it from the whole environment is a good part of a start's own work.
QProcessEnvironment magickEnvironment(const QString& scratch, const QString& config) {
  thread_local QString builtFor;
  thread_local QString configFor;
  thread_local QProcessEnvironment built;
  if (builtFor != scratch || configFor != config) {
    built = QProcessEnvironment::systemEnvironment();
    built.insert(QStringLiteral("MAGICK_TEMPORARY_PATH"), scratch);
    if (!config.isEmpty()) {
      const QString own = built.value(QStringLiteral("MAGICK_CONFIGURE_PATH"));
      built.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), own.isEmpty() ? config : config + QLatin1Char(':') + own);
    }
    builtFor = scratch;
    configFor = config;
  }
  return built;
}

// Whole milliseconds of a duration, the unit every percentage here is computed in.
qint64 wholeMillis(std::chrono::microseconds d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

qint64 toWhole(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok) throw std::invalid_argument("not a whole number: " + text.toStdString());
  return value;
}

double toReal(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) throw std::invalid_argument("not a number: " + text.toStdString());
  return value;
}

// The keys of ffmpeg's statistics and progress output. Not anchored on purpose: "size" also
// finds total_size, "q" stream_0_0_q and "time" out_time of the progress blocks.
struct StatsPatterns {
  QRegularExpression frame{QStringLiteral(R"(frame\s*=\s*(-?\d+))")};
  QRegularExpression fps{QStringLiteral(R"(fps\s*=\s*(-?[\d.]+))")};
  QRegularExpression q{QStringLiteral(R"(q\s*=\s*(-?[\d.]+))")};
  QRegularExpression size{QStringLiteral(R"(size\s*=\s*([\d.]+))")};
  QRegularExpression time{QStringLiteral(R"(time\s*=\s*([\d:.]+))")};
  QRegularExpression bitrate{QStringLiteral(R"(bitrate\s*=\s*(-?[\d.]+)kbits/s)")};
  QRegularExpression speed{QStringLiteral(R"(speed\s*=\s*(-?[\d.]+)x)")};
  QRegularExpression outTime{QStringLiteral(R"(out_time=\s*(\d{2}):(\d{2}):(\d{2}\.\d{6}))")};
  // The monitor's own field ("<tag> image[<name>]: 150 of 300, 50% complete", ended by a
  // carriage return), so a "%" inside the file name is never read as progress.
  QRegularExpression magickPercent{QStringLiteral(R"(\d+ of \d+, (\d+)% complete(?=[\r\n]))")};
};

// QRegularExpression is reentrant, not thread-safe: each thread that parses keeps its own set.
const StatsPatterns& patterns() {
  thread_local const StatsPatterns p;
  return p;
}

}  // namespace

QCoro::Task<void> TaskHelperBase::initialize(QString supportDir, QString ffmpeg, QString magick,
                                             QString tempDir) {
  Q_UNUSED(tempDir);
  _setPaths(supportDir, ffmpeg, magick);
  for (const QString& folder : _foldersToMake()) {
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
      throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    }
  }
  // A quit or a crash during a run leaves its picture caches (hundreds of megabytes).
  sweepMagickTemp(*magickTempDir);
  const QString config = QDir(*appDir).filePath(QStringLiteral("magick-config"));
  magickConfigDir = placeMagickConfig(config) ? std::optional<QString>(config) : std::nullopt;
  co_return;
}

QString TaskHelperBase::magickTempPrefix() { return ProcessStamp::own() + QLatin1Char('-'); }

void TaskHelperBase::sweepMagickTemp(const QString& root) {
  const QStringList runs = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& run : runs) {
    if (ProcessStamp::namesLiveProcess(run)) continue;  // its process still runs
    QDir(QDir(root).filePath(run)).removeRecursively();
  }
}

void TaskHelperBase::_setPaths(const QString& supportDir, const QString& ffmpeg, const QString& magick) {
  appDir = AppFolders::appDirIn(supportDir);
  ffmpegPath = ffmpeg;
  magickPath = magick;
  QStringList pieces = ffmpeg.split('/');
  pieces.removeLast();
  pieces.append(QStringLiteral("ffprobe"));
  ffprobePath = pieces.join('/');
  thumbnailsDir = AppFolders::thumbnailsDirIn(*appDir);
  magickTempDir = QDir(*appDir).filePath(QStringLiteral("magick-temp"));
}

QStringList TaskHelperBase::_foldersToMake() const {
  return {*thumbnailsDir, *appDir, QDir(*appDir).filePath(QStringLiteral("data"))};
}

QString TaskHelperBase::picturesProgram() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kPicturesProgram));
}

QString TaskHelperBase::getFFmpeg() const { return ffmpegPath.value_or(kNotFound); }
QString TaskHelperBase::getFFprobe() const { return ffprobePath.value_or(kNotFound); }
QString TaskHelperBase::getMagick() const { return magickPath.value_or(QStringLiteral("no found")); }

QCoro::Task<TaskHelperSessionPtr> TaskHelperBase::runAsync(
    QStringList args, StatsCallback onStats, std::chrono::microseconds duration) {
  co_return co_await _startProcess(std::move(args), std::move(onStats), duration);
}

QCoro::Task<TaskHelperSessionPtr> TaskHelperBase::_startProcess(
    QStringList args, StatsCallback onStats, std::chrono::microseconds duration) {
  const QStringList all = ffmpegTaskArguments(args);
  // Only the progress blocks on standard output carry out_time. The statistics line on standard
  // error would give samples of 0 % between them and make the progress jump back, so its
  // samples are not handed on; the text is still kept.
  TaskHelperSession::PieceHandler parse = [onStats, duration](const QString& piece) {
    parseStats(piece, onStats, duration);
  };
  auto session = TaskHelperSession::create(getFFmpeg(), all, std::move(parse), nullptr);
  co_await session->start();
  co_return session;
}

QStringList TaskHelperBase::ffmpegTaskArguments(const QStringList& args) {
  return withLeading({QStringLiteral("-hwaccel"), QStringLiteral("auto"), QStringLiteral("-progress"),
                      QStringLiteral("pipe:1"), QStringLiteral("-y")},
                     args);
}

QStringList TaskHelperBase::magickArguments(const QString& program, const QStringList& args) {
  // ImageMagick 6 has no "magick" front end: its "convert" takes the same "convert"-less form,
  // so a leading "convert" word of a task meant for "magick convert" is dropped there.
  if (QFileInfo(program).fileName() == QStringLiteral("convert") && !args.isEmpty() &&
      args.first() == QStringLiteral("convert")) {
    return args.mid(1);
  }
  return args;
}

QCoro::Task<TaskHelperSessionPtr> TaskHelperBase::runMagick(QStringList args,
                                                                          StatsCallback onStats) {
  // An animation an image tool has ffmpeg write comes as a command whose first word is "ffmpeg";
  // a step Tervik does itself, as one whose first word is its own picture program.
  const QString first = args.isEmpty() ? QString() : args.first();
  const bool ffmpeg = first == QStringLiteral("ffmpeg");
  const bool own = first == QLatin1String(kPicturesProgram);
  const QString program = ffmpeg ? getFFmpeg() : own ? picturesProgram() : getMagick();
  const QStringList all = ffmpeg || own ? args.mid(1) : magickArguments(program, args);
  // ImageMagick 6 writes its -monitor lines to standard error, so both streams are parsed.
  auto progress = std::make_shared<MagickProgress>(all);
  TaskHelperSession::PieceHandler parseOutput = [progress, onStats](const QString& piece) {
    progress->feed(piece, onStats, MagickProgress::Stream::output);
  };
  TaskHelperSession::PieceHandler parseError = [progress, onStats](const QString& piece) {
    progress->feed(piece, onStats, MagickProgress::Stream::error);
  };
  auto session = TaskHelperSession::create(program, all, std::move(parseOutput), std::move(parseError));
  // Its own folder: a killed program's leftovers are found and removed, the system's temporary
  // folder is never filled.
  if (const QString scratch =
          magickTempDir ? TaskHelperSession::takeScratchFolder(*magickTempDir, magickTempPrefix()) : QString();
      !scratch.isEmpty()) {
    session->setScratchFolder(scratch);
    session->process()->setProcessEnvironment(magickEnvironment(scratch, magickConfigDir.value_or(QString())));
  }
  if (own) {
    // Its steps that read through ffmpeg run the one the settings name.
    QProcessEnvironment environment = session->process()->processEnvironment();
    if (environment.isEmpty()) environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERVIK_FFMPEG"), getFFmpeg());
    session->process()->setProcessEnvironment(environment);
  }
  co_await session->start();
  co_return session;
}

QCoro::Task<std::optional<MediaInformation>> TaskHelperBase::runProbe(QString path) {
  co_return co_await _runProbe(std::move(path));
}

QCoro::Task<std::optional<MediaInformation>> TaskHelperBase::_runProbe(QString path) {
  const QString absolute = absolutePath(path);
  QStringList args = probeArguments(absolute);
  const ProcessResult result = co_await _runToEnd(getFFprobe(), std::move(args));
  std::optional<MediaInformation> info = readProbe(result);
  if (!info) co_return info;
  if (MeasuredLength::isEstimated(result.stderr) && MeasuredLength::isSoundOnly(*info)) {
    // The length shown, the progress and the check of the output all lean on it: measured.
    QStringList scan = MeasuredLength::arguments(absolute);
    std::optional<ProcessResult> scanned;
    try {
      QCoro::Task<ProcessResult> copying = _runToEnd(getFFmpeg(), std::move(scan));
      scanned = co_await std::move(copying);
    } catch (...) {
      scanned.reset();  // no ffmpeg to measure with: the guess stays
    }
    if (scanned) {
      if (const std::optional<MeasuredLength::Measure> measure = MeasuredLength::read(*scanned)) {
        MeasuredLength::apply(*info, *measure);
      }
    }
  }
  if (FieldReading::wanted(*info)) {
    // The probe's answer stands without the reading when ffmpeg cannot run.
    QStringList reading = FieldReading::arguments(absolute);
    try {
      QCoro::Task<ProcessResult> readingFields = _runToEnd(getFFmpeg(), std::move(reading));
      const ProcessResult fields = co_await std::move(readingFields);
      if (fields.exitCode == 0) FieldReading::apply(*info, fields.stderr);
    } catch (const std::exception&) {
    }
  }
  co_return info;
}

QCoro::Task<ProcessResult> TaskHelperBase::runRawCommand(QStringList args) {
  QStringList all = rawArguments(args);
  ProcessResult result = co_await _runToEnd(getFFmpeg(), std::move(all));
  if (result.exitCode != 0) reportFailedCommand(result);
  co_return result;
}

QCoro::Task<ProcessResult> TaskHelperBase::runRawCommand(QStringList args, std::shared_ptr<RunStop> stop) {
  if (!stop) stop = std::make_shared<RunStop>();
  QStringList all = rawArguments(args);
  TaskHelperSessionPtr session = TaskHelperSession::create(getFFmpeg(), all, nullptr, nullptr);
  if (stop->isStopped()) co_return ProcessResult{255, QString(), QString()};
  co_await session->start();
  QPointer<TaskHelperSession> running(session.get());
  stop->setOnStop([running] {
    if (running && !running->hasExited()) running->terminate();
  });
  if (stop->isStopped()) session->terminate();
  const int exitCode = co_await session->waitForExit();
  stop->setOnStop({});
  ProcessResult result{exitCode, session->stdout(), session->stderr()};
  if (result.exitCode != 0 && !stop->isStopped()) reportFailedCommand(result);
  co_return result;
}

QCoro::Task<ProcessResult> TaskHelperBase::getAlbumCover(QString input, QString output) {
  QStringList args = albumCoverArguments(absolutePath(input), absolutePath(output));
  co_return co_await _runToEnd(getFFmpeg(), std::move(args));
}

QCoro::Task<ProcessResult> TaskHelperBase::_runToEnd(QString program, QStringList args) {
  TaskHelperSessionPtr session = TaskHelperSession::create(program, args, nullptr, nullptr);
  co_await session->start();
  const int exitCode = co_await session->waitForExit();
  co_return ProcessResult{exitCode, session->stdout(), session->stderr()};
}

QString TaskHelperBase::absolutePath(const QString& path) {
  if (path.isEmpty()) return path;
  return QFileInfo(path).absoluteFilePath();
}

void TaskHelperBase::parseStats(const QString& piece, const StatsCallback& onStats,
                                std::chrono::microseconds expected) {
  const StatsPatterns& p = patterns();
  try {
    Statistics stats = Statistics::getDefault();
    int count = 0;
    auto first = [&](const QRegularExpression& re) {
      QRegularExpressionMatch m = re.match(piece);
      if (m.hasMatch()) ++count;
      return m;
    };
    const auto frame = first(p.frame);
    const auto fps = first(p.fps);
    const auto q = first(p.q);
    const auto size = first(p.size);
    const auto time = first(p.time);
    const auto bitrate = first(p.bitrate);
    const auto speed = first(p.speed);
    const auto outTime = first(p.outTime);

    if (outTime.hasMatch()) {
      // Whole seconds plus the first three decimals: finer digits are dropped, read from the
      // digits themselves so no rounding of a binary fraction can take a millisecond away.
      const QString seconds = outTime.captured(3);
      const qsizetype dot = seconds.indexOf('.');
      stats.outTime = std::chrono::hours(toWhole(outTime.captured(1))) +
                      std::chrono::minutes(toWhole(outTime.captured(2))) +
                      std::chrono::seconds(toWhole(seconds.left(dot))) +
                      std::chrono::milliseconds(toWhole(seconds.mid(dot + 1, 3)));
    }
    if (frame.hasMatch()) {
      stats.frame = toWhole(frame.captured(1));
      // ffmpeg counts frames up from 0: a negative count is damage, and drops the piece.
      if (stats.frame < 0) throw std::invalid_argument("negative frame count");
    }
    if (fps.hasMatch()) stats.fps = toReal(fps.captured(1));
    if (q.hasMatch()) stats.quality = toReal(q.captured(1));
    if (size.hasMatch()) stats.size = toWhole(size.captured(1));
    if (time.hasMatch()) stats.time = parseTimeString(time.captured(1));
    if (bitrate.hasMatch()) stats.bitrate = toReal(bitrate.captured(1));
    if (speed.hasMatch()) stats.speed = toReal(speed.captured(1));

    const qint64 expectedMs = wholeMillis(expected);
    const qint64 doneMs = wholeMillis(stats.outTime);
    // An expected duration below one millisecond counts as none: no division by zero.
    if (expectedMs != 0 && doneMs != 0) {
      // ffmpeg's last out_time may pass the expected length by a frame: the share stops at 100;
      // an expected length below zero says nothing, and gives no share below 0 either.
      stats.percentage = std::clamp(static_cast<double>(doneMs) / static_cast<double>(expectedMs) * 100.0, 0.0, 100.0);
    }
    if (count > 0 && onStats) onStats(stats);
  } catch (const std::invalid_argument&) {
    // A value that does not convert drops the whole piece.
  }
}

double TaskHelperBase::parseTimeString(const QString& text) {
  const QStringList pieces = text.split(':');
  if (pieces.size() < 3 || !pieces[2].contains('.')) {
    throw std::invalid_argument("not a time: " + text.toStdString());
  }
  return static_cast<double>(toWhole(pieces[0])) * 3600.0 + static_cast<double>(toWhole(pieces[1])) * 60.0 +
         toReal(pieces[2]);
}

void TaskHelperBase::parseMagickStats(const QString& piece, const StatsCallback& onStats) {
  QRegularExpressionMatchIterator it = patterns().magickPercent.globalMatch(piece);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    Statistics stats = Statistics::getDefault();
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    stats.percentage = ok ? std::clamp(value, 0.0, 100.0) : 0.0;
    if (onStats) onStats(stats);
  }
}
