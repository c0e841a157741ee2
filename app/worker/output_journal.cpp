#include "worker/output_journal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/task_helper/process_stamp.h"
#include "utils/task_helper/task_helper.h"

namespace {

const char* const kRecordKind = "record";
const char* const kRunKind = "run";
const char* const kPartKind = "part";

Json runJson(const OutputJournal::Run& run) {
  Json json = Json::object();
  json["outputPath"] = run.outputPath.toStdString();
  json["existedBefore"] = run.existedBefore;
  if (!run.candidatePaths.isEmpty()) {
    Json candidates = Json::array();
    for (const QString& path : run.candidatePaths) candidates.push_back(path.toStdString());
    json["candidatePaths"] = candidates;
  }
  json["finished"] = run.finished;
  json["isImage"] = run.isImage;
  json["needsVideo"] = run.needsVideo;
  json["expectedMs"] = run.expectedMs;
  json["timeMs"] = run.timeMs;
  if (run.writtenMs) json["writtenMs"] = *run.writtenMs;
  return json;
}

OutputJournal::Run runOf(const Json& json) {
  OutputJournal::Run run;
  run.outputPath = json_read::requireString(json, "outputPath");
  run.existedBefore = json.at("existedBefore").get<bool>();
  if (const auto candidates = json.find("candidatePaths"); candidates != json.end()) {
    for (const Json& path : candidates->get_ref<const Json::array_t&>()) {
      run.candidatePaths << QString::fromStdString(path.get<std::string>());
    }
  }
  run.finished = json.at("finished").get<bool>();
  run.isImage = json.at("isImage").get<bool>();
  run.needsVideo = json.at("needsVideo").get<bool>();
  run.expectedMs = json_read::requireInt(json, "expectedMs");
  run.timeMs = json_read::requireInt(json, "timeMs");
  run.writtenMs = json_read::optionalInt(json, "writtenMs");
  if (run.outputPath.isEmpty()) throw json_read::JsonReadError("outputPath", "is empty");
  return run;
}

// A note on disk: its writer's stamp on the first line, then the length and checksum of its
// content, then the content (JSON) and spaces up to the note's size. The writer comes first and
// stays the same when its writer rewrites the note, so a reader that meets a note in the middle
// of a rewrite still learns whose it is; the length and checksum tell a whole content from a
// torn one (a rewrite cut short by a power cut, or read half-way), which reads as none.
constexpr std::string_view kNoteHeader = "tervik-note ";

std::uint64_t noteChecksum(std::string_view text) {
  // FNV-1a: a torn note is not a forgery, a cheap hash tells it.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string noteText(const QString& writer, const Json& content) {
  const std::string body = content.dump();
  char figures[64];
  std::snprintf(figures, sizeof figures, "%zu %016llx\n", body.size(),
                static_cast<unsigned long long>(noteChecksum(body)));
  return std::string(kNoteHeader) + writer.toStdString() + '\n' + figures + body;
}

// What a reader finds in a note file.
struct ReadNote {
  // Whether there was a note to read, and which file it was.
  bool found = false;
  dev_t device = 0;
  ino_t inode = 0;
  // The writer's stamp; empty when the first line names none.
  QString writer;
  // The content, when it is whole.
  std::optional<Json> content;
};

ReadNote readNote(const QString& path) {
  ReadNote note;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return note;
  struct stat opened {};
  if (::fstat(file.handle(), &opened) != 0) return note;
  note.found = true;
  note.device = opened.st_dev;
  note.inode = opened.st_ino;
  const QByteArray bytes = file.readAll();
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const std::size_t writerEnd = text.find('\n');
  if (!text.starts_with(kNoteHeader) || writerEnd == std::string_view::npos) return note;
  note.writer = QString::fromUtf8(text.substr(kNoteHeader.size(), writerEnd - kNoteHeader.size()));
  const std::size_t figuresEnd = text.find('\n', writerEnd + 1);
  if (figuresEnd == std::string_view::npos) return note;
  const std::string figures(text.substr(writerEnd + 1, figuresEnd - writerEnd - 1));
  unsigned long long length = 0;
  unsigned long long checksum = 0;
  int used = 0;
  if (std::sscanf(figures.c_str(), "%llu %llx%n", &length, &checksum, &used) != 2 ||
      static_cast<std::size_t>(used) != figures.size() || length > text.size() - figuresEnd - 1) {
    return note;
  }
  const std::string_view body = text.substr(figuresEnd + 1, length);
  if (noteChecksum(body) != checksum) return note;
  try {
    Json json = json_read::parseDocument(body);
    json_read::requireObjectValue(json, "journal entry");
    note.content = std::move(json);
  } catch (const std::exception&) {
    note.content.reset();
  }
  return note;
}

// Room left after a new note's text, so that its later form fits where it stands: a run's
// finished note grows by its figures and ffmpeg's written length, well under this.
constexpr std::size_t kNoteRoom = 128;

// Closes `fd`; false (errno set) when the close reports an error of its own or `keep` is false,
// with the errno of the earlier failure kept.
bool closeNote(int fd, bool keep) {
  const int earlier = errno;
  const bool closed = ::close(fd) == 0;
  if (!keep) errno = earlier;
  return keep && closed;
}

// Writes all of `text` at the start of `fd`; false (errno set) unless every byte went.
bool writeWhole(int fd, const std::string& text) {
  const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
  if (written == static_cast<ssize_t>(text.size())) return true;
  // A short write without an error is a full disk: the rest would get ENOSPC.
  if (written >= 0) errno = ENOSPC;
  return false;
}

// Writes `text` as a new note at `native`; false (errno set) when one is there or none can be
// made. The note appears whole or not at all (written unnamed, then linked in place): a reader
// never meets a note whose writer it cannot read.
bool writeNewNote(const QByteArray& folder, const QByteArray& native, std::string text) {
  text.append(kNoteRoom, ' ');
  const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool made = writeWhole(fd, text);
  if (made) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    made = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) == 0;
  }
  return closeNote(fd, made);
}

// Writes `text` over the note at `native` in place, padded with spaces to the note's own size, in
// one write: a process ended at any point leaves the old note or the new one, and no block of the
// disk is given back or taken (ext4 discards freed blocks at once). False (errno set) when it
// does not fit.
bool overwriteNote(const QByteArray& native, std::string text) {
  const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat file {};
  bool written = false;
  if (::fstat(fd, &file) == 0) {
    if (static_cast<std::size_t>(file.st_size) >= text.size()) {
      text.resize(static_cast<std::size_t>(file.st_size), ' ');
      written = writeWhole(fd, text);
    } else {
      errno = EFBIG;
    }
  }
  return closeNote(fd, written);
}

// Writes `text` as the file `native` (made or emptied): false (errno set) unless every byte was
// written and the file closed without an error.
bool writeNoteFile(const QByteArray& native, std::string text) {
  text.append(kNoteRoom, ' ');
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  return closeNote(fd, writeWhole(fd, text));
}

}  // namespace

OutputJournal::OutputJournal(const QString& appDir)
    : _folder(QDir(appDir).filePath(QStringLiteral("data/unfinished-outputs"))) {}

std::optional<OutputJournal> OutputJournal::ofThisThread() {
  const std::optional<QString> appDir = TaskHelper::instance().appDir;
  if (!appDir) return std::nullopt;
  return OutputJournal(*appDir);
}

QString OutputJournal::_path(const QString& id, const char* kind) const {
  return QDir(_folder).filePath(id + QLatin1Char('.') + QLatin1String(kind));
}

int OutputJournal::_write(const QString& path, const Json& content) const {
  const std::string text = noteText(ProcessStamp::own(), content);
  const QByteArray native = QFile::encodeName(path);
  const QByteArray folder = QFile::encodeName(_folder);
  // The folder is made only when the first write finds it missing.
  if (writeNewNote(folder, native, text)) return 0;
  int error = errno;
  if (error == ENOENT && QDir().mkpath(_folder)) {
    if (writeNewNote(folder, native, text)) return 0;
    error = errno;
  }
  if (overwriteNote(native, text)) return 0;
  // The unnamed file's own failure tells more than a missing note to overwrite.
  if (errno != ENOENT) error = errno;
  // New where the file system makes no unnamed files, or too long for the note it replaces:
  // written beside, then put in place, whole or not at all.
  const QString part = path + QLatin1Char('.') + ProcessStamp::own() + QLatin1Char('.') + QLatin1String(kPartKind);
  const QByteArray from = QFile::encodeName(part);
  if (!writeNoteFile(from, text)) {
    error = errno;
    ::unlink(from.constData());
    return error != 0 ? error : EIO;
  }
  if (::link(from.constData(), native.constData()) == 0) {
    ::unlink(from.constData());
    return 0;
  }
  // Swapped rather than renamed over: a rename that replaces a file makes ext4 write the new one
  // out at once.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, native.constData(), RENAME_EXCHANGE) == 0) {
    ::unlink(from.constData());
    return 0;
  }
  if (std::rename(from.constData(), native.constData()) == 0) return 0;
  error = errno;
  ::unlink(from.constData());
  return error != 0 ? error : EIO;
}

int OutputJournal::writeRecord(const QString& id, const Json& record) const {
  return _write(_path(id, kRecordKind), record);
}

int OutputJournal::writeRun(const QString& id, const Run& run) const {
  return _write(_path(id, kRunKind), runJson(run));
}

QString OutputJournal::unwrittenReason(int error) const {
  const QString system = QString::fromLocal8Bit(std::strerror(error));
  const QString where = QDir::toNativeSeparators(QFileInfo(_folder).absolutePath());
  if (error == ENOSPC || error == EDQUOT) {
    return QStringLiteral(
               "Tervik's data folder is full: the output could not be noted in “%1” (%2). Make room there "
               "and run the task again.")
        .arg(where, system);
  }
  return QStringLiteral("Tervik's data folder cannot be written: the output could not be noted in “%1” (%2).")
      .arg(where, system);
}

void OutputJournal::dropRun(const QString& id) const { QFile::remove(_path(id, kRunKind)); }

void OutputJournal::dropRecord(const QString& id) const { QFile::remove(_path(id, kRecordKind)); }

void OutputJournal::drop(const QString& id) const {
  dropRun(id);
  dropRecord(id);
}

QList<OutputJournal::Leftover> OutputJournal::leftovers() const {
  std::map<QString, Leftover> byId;
  std::set<QString> live;
  const QDir folder(_folder);
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    const QString path = folder.filePath(name);
    const QString kind = name.section(QLatin1Char('.'), -1);
    if (kind == QLatin1String(kPartKind)) {
      // A write cut short, unless its writer still runs.
      if (!ProcessStamp::namesLiveProcess(name.section(QLatin1Char('.'), -2, -2))) QFile::remove(path);
      continue;
    }
    if (kind != QLatin1String(kRecordKind) && kind != QLatin1String(kRunKind)) continue;
    const QString id = name.section(QLatin1Char('.'), 0, -2);
    const ReadNote note = readNote(path);
    // Gone since the listing: its writer dropped it, and may already be writing the next one.
    if (!note.found) continue;
    // The writer first: a live writer's note may be read in the middle of its rewrite.
    if (ProcessStamp::namesLiveProcess(note.writer)) {
      live.insert(id);
      continue;
    }
    // A note appears whole, so one that names no writer was never a live one's; one whose
    // content is torn (cut short by a power cut) reads as none.
    std::optional<Run> run;
    try {
      if (note.content && kind == QLatin1String(kRunKind)) run = runOf(*note.content);
    } catch (const std::exception&) {
      run.reset();
    }
    const bool readable = kind == QLatin1String(kRecordKind) ? note.content.has_value() : run.has_value();
    if (!readable) {
      // Only the note that was read: a writer may have put a new one in its place since.
      struct stat now {};
      const QByteArray native = QFile::encodeName(path);
      if (::stat(native.constData(), &now) == 0 && now.st_dev == note.device && now.st_ino == note.inode) {
        ::unlink(native.constData());
      }
      continue;
    }
    Leftover& leftover = byId[id];
    leftover.id = id;
    if (run) {
      leftover.run = std::move(run);
    } else {
      leftover.record = *note.content;
    }
  }
  QList<Leftover> all;
  for (const auto& [id, leftover] : byId) {
    if (!live.contains(id)) all << leftover;
  }
  return all;
}
