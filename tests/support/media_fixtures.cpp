#include "support/media_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace fixtures {

namespace {

// The program and its arguments as a shell would take them, for a failure message: an argument
// that is empty or holds a space in quotes, a line end written as \n.
std::string commandLine(const QProcess& process) {
  QStringList words{process.program()};
  for (const QString& arg : process.arguments()) {
    const bool plain = !arg.isEmpty() && std::none_of(arg.begin(), arg.end(), [](QChar c) { return c.isSpace(); });
    words << (plain ? arg
                    : QLatin1Char('\'') + QString(arg).replace(QLatin1Char('\n'), QLatin1String("\\n")) +
                          QLatin1Char('\''));
  }
  return words.join(QLatin1Char(' ')).toStdString();
}

// What the program said on standard error (all it said, where its channels are merged).
std::string errorText(QProcess& process) {
  return (process.processChannelMode() == QProcess::MergedChannels ? process.readAll() : process.readAllStandardError())
      .toStdString();
}

void startTool(QProcess& process, const QString& program, const QStringList& args) {
  // Large blocks in huge pages where the system gives them on request: ImageMagick clears a
  // 128 MB table for each GIF frame it writes, 32,000 page faults a frame in pages of 4 KB.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains(QStringLiteral("GLIBC_TUNABLES"))) {
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.hugetlb=1"));
  }
  process.setProcessEnvironment(environment);
  process.start(program, args);
  // Nothing to read on standard input: a program that looks there finds its end.
  process.closeWriteChannel();
}

}  // namespace

bool awaitEnd(QProcess& process) {
  if (process.state() != QProcess::NotRunning && !process.waitForFinished(kToolHangMs) &&
      process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << commandLine(process) << " did not end within " << kToolHangMs / 1000 << " s:\n"
                  << errorText(process);
    return false;
  }
  if (process.error() == QProcess::FailedToStart) {
    ADD_FAILURE() << commandLine(process) << " could not start: " << process.errorString().toStdString();
    return false;
  }
  return true;
}

bool awaitSuccess(QProcess& process) {
  if (!awaitEnd(process)) return false;
  if (process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << commandLine(process) << " crashed:\n" << errorText(process);
    return false;
  }
  if (process.exitCode() != 0) {
    ADD_FAILURE() << commandLine(process) << " ended with exit code " << process.exitCode() << ":\n"
                  << errorText(process);
    return false;
  }
  return true;
}

bool toolSucceeds(const QString& program, const QStringList& args) {
  QProcess p;
  startTool(p, program, args);
  return awaitEnd(p) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

namespace {

// Where files ffmpeg makes from its own sources are kept for the other test processes of the
// build (ctest names it); empty when a test program is run by hand.
QString keptFilesFolder() { return qEnvironmentVariable("TERVIK_TEST_MEDIA"); }

// The largest input whose content goes into a kept result's name: hashing a larger one would cost
// about what running the program again does.
constexpr qint64 kLargestHashedInput = 32 * 1024 * 1024;

// What names the system's program `program` (its path, size and time), or empty when it is not
// the system's program `name`: a stand-in some test puts first on the path does what it likes.
QByteArray systemToolIdentity(const QString& program, const QString& name) {
  const QString binary =
      QFileInfo(QDir::isAbsolutePath(program) ? program : QStandardPaths::findExecutable(program)).canonicalFilePath();
  const QFileInfo tool(binary);
  if (tool.fileName() != name || !binary.startsWith(QLatin1String("/usr/"))) return {};
  return QStringLiteral("%1 %2 %3").arg(binary).arg(tool.size()).arg(tool.lastModified().toMSecsSinceEpoch()).toUtf8();
}

// A hash of the content of the file at `path`, or empty when it is too large (or unreadable).
QByteArray contentHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestHashedInput) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

// The name under which what `program` makes from `args` is kept: a hash over the system's program,
// the arguments with each input file (`inputs`, the positions of `args` that name one) replaced
// by a hash of its content and its name, and `tail`. Only where nothing else goes in: no other
// argument names a file or the test's folders (`folder` is where the test works). Empty
// otherwise, and when no folder keeps them.
QString keptName(const QByteArray& identity, const QStringList& args, const QList<qsizetype>& inputs,
                 const QString& folder, const QByteArray& tail) {
  if (identity.isEmpty() || keptFilesFolder().isEmpty()) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(identity);
  for (qsizetype i = 0; i < args.size(); ++i) {
    hash.addData(QByteArrayView("\n", 1));
    if (inputs.contains(i)) {
      const QByteArray content = contentHash(args[i]);
      if (content.isEmpty()) return {};
      // Its name too: a reader may take the format from the ending.
      hash.addData(QByteArrayView("file:", 5));
      hash.addData(content);
      hash.addData(QFileInfo(args[i]).fileName().toUtf8());
      continue;
    }
    if (args[i].contains(folder) || args[i].contains(QDir::tempPath()) || QFileInfo::exists(args[i])) return {};
    hash.addData(args[i].toUtf8());
  }
  hash.addData(QByteArrayView("\n", 1));
  hash.addData(tail);
  return QString::fromLatin1(hash.result().toHex());
}

// The positions of ffmpeg's inputs ("-i <file>") among `args`: each a file (its content counts) or
// one of ffmpeg's own sources. Nothing when an input is neither, or a list of other files (concat).
std::optional<QList<qsizetype>> ffmpegInputs(const QStringList& args) {
  QList<qsizetype> inputs;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i - 1] != QLatin1String("-i")) continue;
    const bool lavfi = i >= 3 && args[i - 3] == QLatin1String("-f") && args[i - 2] == QLatin1String("lavfi");
    const bool concat = i >= 3 && args[i - 3] == QLatin1String("-f") && args[i - 2] == QLatin1String("concat");
    if (QFileInfo(args[i]).isFile() && !concat) {
      inputs << i;
    } else if (!lavfi) {
      return std::nullopt;
    }
  }
  return inputs;
}

// The name under which the file ffmpeg makes with `args` is kept. The output is a file named last,
// overwritten ("-y"); of its name only the ending counts (it may choose the format), so the same
// file made under other names is made once.
QString keptFileName(const QString& program, const QStringList& args) {
  if (args.size() < 2 || !args.contains(QStringLiteral("-y"))) return {};
  const QFileInfo output(args.last());
  if (!output.isAbsolute()) return {};
  const auto inputs = ffmpegInputs(args.first(args.size() - 1));
  if (!inputs) return {};
  // A numbered sequence (frame%03d.png) is named by its pattern.
  const QString named =
      output.fileName().contains(QLatin1Char('%')) ? output.fileName() : QStringLiteral("ending:") + output.suffix();
  return keptName(systemToolIdentity(program, QStringLiteral("ffmpeg")), args.first(args.size() - 1), *inputs,
                  output.absolutePath(), named.toUtf8());
}

// The name under which what ffprobe says about the file named last, or what ffmpeg writes to its
// standard output ("-" named last) from its inputs, is kept on `channel`; the files read are in
// `read`. Empty when no other argument names a file.
QString keptOutputName(const QString& program, const QStringList& args, QProcess::ProcessChannel channel,
                       QList<qsizetype>& read) {
  if (args.isEmpty()) return {};
  const QByteArray tail =
      channel == QProcess::StandardError ? QByteArrayLiteral("stderr") : QByteArrayLiteral("stdout");
  if (QFileInfo(program).fileName() == QLatin1String("ffmpeg")) {
    if (args.last() != QLatin1String("-")) return {};
    const auto inputs = ffmpegInputs(args);
    if (!inputs || inputs->isEmpty()) return {};
    read = *inputs;
    return keptName(systemToolIdentity(program, QStringLiteral("ffmpeg")), args, read,
                    QFileInfo(args[read.first()]).absolutePath(), tail);
  }
  if (!QFileInfo(args.last()).isFile()) return {};
  read = {args.size() - 1};
  return keptName(systemToolIdentity(program, QStringLiteral("ffprobe")), args, read,
                  QFileInfo(args.last()).absolutePath(), tail);
}

// `from` copied whole to `to` (replacing it): false, with nothing left at `to`, when the copy
// fell short (a full disk).
bool copiedWhole(const QString& from, const QString& to) {
  QFile::remove(to);
  if (QFile::copy(from, to) && QFileInfo(to).size() == QFileInfo(from).size()) return true;
  QFile::remove(to);
  return false;
}

// Puts `part` (a file of this process's in the folder) in place as `name`. Under a name of its own
// first: another process may be keeping the same one, and a copy cut short is never found.
void keepPart(const QString& part, const QString& name) {
  if (::rename(QFile::encodeName(part).constData(),
               QFile::encodeName(QDir(keptFilesFolder()).filePath(name)).constData()) != 0) {
    QFile::remove(part);
  }
}

// The folder that keeps results, made if need be, and the name of a part file in it for `name`;
// empty when it cannot be made.
QString partFor(const QString& name) {
  const QDir folder(keptFilesFolder());
  if (!QDir().mkpath(folder.path())) return {};
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return folder.filePath(QStringLiteral("%1.%2.part").arg(name).arg(QCoreApplication::applicationPid()));
}

// Keeps `file`, made under `name`, for the other test processes.
void keepFile(const QString& file, const QString& name) {
  const QString part = partFor(name);
  if (!part.isEmpty() && copiedWhole(file, part)) keepPart(part, name);
}

// Keeps `output`, said under `name`, for the other test processes.
void keepOutput(const QByteArray& output, const QString& name) {
  const QString part = partFor(name);
  if (part.isEmpty()) return;
  QFile file(part);
  if (file.open(QIODevice::WriteOnly) && file.write(output) == output.size() && file.flush()) {
    file.close();
    keepPart(part, name);
  } else {
    file.close();
    QFile::remove(part);
  }
}

// What ffprobe says names the file it read, and what ffmpeg says on standard error names its
// inputs: kept with a mark in each one's place, and the reading process's paths put there again.
constexpr char kProbedPathMark[] = "\x01probed file\x01";

QByteArray inputMark(qsizetype input) {
  return QByteArrayLiteral("\x01input file ") + QByteArray::number(input) + '\x01';
}

}  // namespace

bool runTool(const QString& program, const QStringList& args) {
  // Many test processes make the same small files from ffmpeg's sources: each is made once.
  const QString kept = keptFileName(program, args);
  const QString keptPath = kept.isEmpty() ? QString() : QDir(keptFilesFolder()).filePath(kept);
  if (!keptPath.isEmpty() && QFile::exists(keptPath) && copiedWhole(keptPath, args.last())) return true;
  QProcess p;
  startTool(p, program, args);
  if (!awaitSuccess(p)) return false;
  if (!kept.isEmpty()) keepFile(args.last(), kept);
  return true;
}

QByteArray toolOutput(const QString& program, const QStringList& args, QProcess::ProcessChannel channel) {
  // Test processes probe and read the same files (kept ones, copied): each is read once. Only
  // paths that the programs write as they are (nothing to escape) can be put back.
  QList<qsizetype> read;
  QString kept = keptOutputName(program, args, channel, read);
  QList<std::pair<QByteArray, QByteArray>> marks;
  for (qsizetype position : read) {
    const QByteArray path = args[position].toUtf8();
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; })) {
      kept.clear();
    }
    // ffprobe names the file it reads last; ffmpeg its inputs after each "-i".
    marks.append({path, position == args.size() - 1 ? QByteArray(kProbedPathMark) : inputMark(marks.size())});
  }
  if (!kept.isEmpty()) {
    QFile keptOutput(QDir(keptFilesFolder()).filePath(kept));
    if (keptOutput.open(QIODevice::ReadOnly)) {
      QByteArray output = keptOutput.readAll();
      for (const auto& [path, mark] : marks) output.replace(mark, path);
      return output;
    }
  }
  QProcess p;
  startTool(p, program, args);
  if (!awaitSuccess(p)) return {};
  const QByteArray output = channel == QProcess::StandardError ? p.readAllStandardError() : p.readAllStandardOutput();
  if (!kept.isEmpty()) {
    QByteArray marked = output;
    for (const auto& [path, mark] : marks) marked.replace(path, mark);
    keepOutput(marked, kept);
  }
  return output;
}

bool runFfmpeg(const QStringList& args, QString* log) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  startTool(p, QStringLiteral("/usr/bin/ffmpeg"),
            QStringList{"-hide_banner", "-loglevel", "error", "-hwaccel", "auto", "-y"} + args);
  const bool ended = awaitEnd(p);
  if (log) *log = ended ? QString::fromUtf8(p.readAll()) : QStringLiteral("did not end");
  return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString ffmpegMade(const QString& dir, const QString& name, const QStringList& args) {
  const QString out = QDir(dir).absoluteFilePath(name);
  QStringList all{"-hide_banner", "-loglevel", "error", "-y"};
  all << args << out;
  return runTool("ffmpeg", all) && QFile::exists(out) ? out : QString();
}

namespace {

QString sizeText(QSize s) { return QString("%1x%2").arg(s.width()).arg(s.height()); }
QString secs(double s) { return QString::number(s, 'f', 3); }

}  // namespace

QString videoWithTone(const QString& dir, const QString& name, double seconds, QSize size) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=25:duration=%2").arg(sizeText(size), secs(seconds)),
               "-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds)),
               "-shortest", "-pix_fmt", "yuv420p"});
}

QString videoOnly(const QString& dir, const QString& name, double seconds, QSize size) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=25:duration=%2").arg(sizeText(size), secs(seconds)),
               "-pix_fmt", "yuv420p"});
}

QString truncatedMedia(const QString& dir, const QString& name, double seconds, double keepShare) {
  const QString whole = QDir(dir).absoluteFilePath(QStringLiteral("whole_") + name);
  const bool audio = QFileInfo(name).suffix().compare(QLatin1String("flac"), Qt::CaseInsensitive) == 0;
  const QString made =
      audio ? ffmpegMade(dir, QFileInfo(whole).fileName(),
                   {"-f", "lavfi", "-i", QString("anoisesrc=sample_rate=44100:duration=%1").arg(secs(seconds))})
            : ffmpegMade(dir, QFileInfo(whole).fileName(),
                   {"-f", "lavfi", "-i", QString("testsrc=size=320x240:rate=25:duration=%1").arg(secs(seconds)), "-f",
                    "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds)),
                    "-shortest", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
  if (made.isEmpty()) return {};
  QFile in(made);
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = in.readAll();
  const QString out = QDir(dir).absoluteFilePath(name);
  QFile cut(out);
  if (!cut.open(QIODevice::WriteOnly)) return {};
  cut.write(bytes.left(static_cast<qsizetype>(static_cast<double>(bytes.size()) * keepShare)));
  return out;
}

QString mpeg2ProgramStream(const QString& dir, const QString& name, double seconds, QSize size) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=25:duration=%2").arg(sizeText(size), secs(seconds)),
               "-c:v", "mpeg2video", "-f", "mpeg"});
}

QString audioOnly(const QString& dir, const QString& name, double seconds) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds))});
}

QString mp3WithCover(const QString& dir, const QString& name, double seconds) {
  const QString cover = stillImage(dir, "cover_for_" + QFileInfo(name).completeBaseName() + ".jpg", QSize(64, 64));
  if (cover.isEmpty()) return {};
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds)),
               "-i", cover, "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "mjpeg",
               "-id3v2_version", "3", "-metadata:s:v", "title=Album cover", "-metadata:s:v",
               "comment=Cover (front)", "-disposition:v", "attached_pic", "-metadata", "title=Song", "-metadata",
               "artist=Ada", "-metadata", "album=Tunes"});
}

QString toneAt(const QString& dir, const QString& name, int sampleRate, int channels, double seconds) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(sampleRate).arg(secs(seconds)),
               "-ac", QString::number(channels)});
}

QString vorbisWithCover(const QString& dir, const QString& name, double seconds) {
  const QString cover = stillImage(dir, "cover_for_" + QFileInfo(name).completeBaseName() + ".jpg", QSize(64, 64));
  QFile picture(cover);
  if (cover.isEmpty() || !picture.open(QIODevice::ReadOnly)) return {};
  const QByteArray jpeg = picture.readAll();
  // A FLAC picture block: type 3 (front cover), MIME type, no description, 64 x 64 at 24 bits,
  // no palette, then the picture; every number 32 bits big-endian.
  QByteArray block;
  const auto number = [&block](quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) block.append(static_cast<char>((value >> shift) & 0xff));
  };
  const QByteArray mime = "image/jpeg";
  number(3);
  number(static_cast<quint32>(mime.size()));
  block.append(mime);
  number(0);
  for (quint32 value : {64u, 64u, 24u, 0u}) number(value);
  number(static_cast<quint32>(jpeg.size()));
  block.append(jpeg);
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds)),
               "-c:a", "libvorbis", "-metadata:s:a:0", "METADATA_BLOCK_PICTURE=" + QString::fromLatin1(block.toBase64()),
               "-metadata:s:a:0", "title=Song"});
}

QString videoWithCover(const QString& dir, const QString& name, double seconds) {
  const QString cover = stillImage(dir, "cover_for_" + QFileInfo(name).completeBaseName() + ".jpg", QSize(64, 64));
  if (cover.isEmpty()) return {};
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=320x240:rate=25:duration=%1").arg(secs(seconds)), "-f",
               "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds)), "-i",
               cover, "-map", "0:v", "-map", "1:a", "-map", "2:v", "-c:v:0", "libx264", "-pix_fmt:v:0", "yuv420p",
               "-c:v:1", "mjpeg", "-disposition:v:1", "attached_pic"});
}

QString opusInWebm(const QString& dir, const QString& name, double seconds) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(secs(seconds)),
               "-c:a", "libopus", "-b:a", "64k", "-f", "webm"});
}

QString loudThenQuiet(const QString& dir, const QString& name, double loudSeconds, double quietSeconds) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("anoisesrc=sample_rate=44100:duration=%1").arg(secs(loudSeconds)), "-f",
               "lavfi", "-i", QString("anullsrc=r=44100:cl=mono:d=%1").arg(secs(quietSeconds)), "-filter_complex",
               "[0:a][1:a]concat=n=2:v=0:a=1", "-ac", "1"});
}

QString videoWithSubtitle(const QString& dir, const QString& name, double seconds) {
  const QString srt = QDir(dir).absoluteFilePath("subs_for_" + QFileInfo(name).completeBaseName() + ".srt");
  QFile f(srt);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
  f.close();
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=320x240:rate=25:duration=%1").arg(secs(seconds)),
               "-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(secs(seconds)),
               "-i", srt, "-map", "0:v", "-map", "1:a", "-map", "2:s", "-shortest", "-pix_fmt", "yuv420p",
               "-c:s", "srt"});
}

QString videoWithDataStream(const QString& dir, const QString& name, double seconds) {
  // A QuickTime file with a timecode track: ffprobe reports it as a "data" stream.
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=320x240:rate=25:duration=%1").arg(secs(seconds)),
               "-pix_fmt", "yuv420p", "-timecode", "00:00:00:00"});
}

QString stillImage(const QString& dir, const QString& name, QSize size) {
  return ffmpegMade(dir, name,
              {"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=1").arg(sizeText(size)), "-frames:v", "1"});
}

}  // namespace fixtures
