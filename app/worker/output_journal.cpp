#include "worker/output_journal.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>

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
  run.finished = json.at("finished").get<bool>();
  run.isImage = json.at("isImage").get<bool>();
  run.needsVideo = json.at("needsVideo").get<bool>();
  run.expectedMs = json_read::requireInt(json, "expectedMs");
  run.timeMs = json_read::requireInt(json, "timeMs");
  run.writtenMs = json_read::optionalInt(json, "writtenMs");
  if (run.outputPath.isEmpty()) throw json_read::JsonReadError("outputPath", "is empty");
  return run;
}

// The content of a journal file, or nothing when it cannot be read (a write cut short).
std::optional<Json> readJournalFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.readAll();
  try {
    Json json = json_read::parseDocument(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    json_read::requireObjectValue(json, "journal entry");
    return json;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Room left after a new note's text, so that its later form fits where it stands: a run's
// finished note grows by its figures and ffmpeg's written length, well under this.
constexpr std::size_t kNoteRoom = 128;

// Writes `text` as a new file at `native` in one write; false (errno set) when the file exists
// or cannot be made. A start that ends between the making and the write leaves an empty file,
// which no start can read and so removes: nothing was run by then.
bool writeNewNote(const QByteArray& native, std::string text) {
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  text.append(kNoteRoom, ' ');
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!whole) ::unlink(native.constData());
  return whole;
}

// Writes `text` over the note at `native` in place, padded with spaces to the note's own size, in
// one write: a process ended at any point leaves the old note or the new one, and no block of the
// disk is given back or taken (ext4 discards freed blocks at once). False when it does not fit.
bool overwriteNote(const QByteArray& native, std::string text) {
  const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat file {};
  bool written = false;
  if (::fstat(fd, &file) == 0 && static_cast<std::size_t>(file.st_size) >= text.size()) {
    text.resize(static_cast<std::size_t>(file.st_size), ' ');
    written = ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
  }
  ::close(fd);
  return written;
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

void OutputJournal::_write(const QString& path, const Json& content) const {
  Json entry = Json::object();
  entry["writer"] = ProcessStamp::own().toStdString();
  entry["content"] = content;
  const std::string text = entry.dump();
  const QByteArray native = QFile::encodeName(path);
  // The folder is made only when the first write finds it missing.
  if (writeNewNote(native, text)) return;
  if (errno == ENOENT && QDir().mkpath(_folder) && writeNewNote(native, text)) return;
  if (overwriteNote(native, text)) return;
  // Too long for the note it replaces: written beside, then swapped in, whole or not at all.
  const QString part = path + QLatin1Char('.') + ProcessStamp::own() + QLatin1Char('.') + QLatin1String(kPartKind);
  QFile file(part);
  const QByteArray bytes = QByteArray::fromStdString(text);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    file.remove();
    return;
  }
  file.close();
  const QByteArray from = QFile::encodeName(part);
  // Swapped rather than renamed over: a rename that replaces a file makes ext4 write the new one
  // out at once.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, native.constData(), RENAME_EXCHANGE) == 0) {
    ::unlink(from.constData());
    return;
  }
  if (std::rename(from.constData(), native.constData()) != 0) QFile::remove(part);
}

void OutputJournal::writeRecord(const QString& id, const Json& record) const { _write(_path(id, kRecordKind), record); }

void OutputJournal::writeRun(const QString& id, const Run& run) const { _write(_path(id, kRunKind), runJson(run)); }

void OutputJournal::dropRun(const QString& id) const { QFile::remove(_path(id, kRunKind)); }

void OutputJournal::drop(const QString& id) const {
  dropRun(id);
  QFile::remove(_path(id, kRecordKind));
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
    const std::optional<Json> entry = readJournalFile(path);
    if (!entry) {
      QFile::remove(path);
      continue;
    }
    if (ProcessStamp::namesLiveProcess(QString::fromStdString(entry->value("writer", std::string())))) {
      live.insert(id);
      continue;
    }
    Leftover& leftover = byId[id];
    leftover.id = id;
    try {
      if (kind == QLatin1String(kRecordKind)) {
        leftover.record = entry->at("content");
      } else {
        leftover.run = runOf(entry->at("content"));
      }
    } catch (const std::exception&) {
      QFile::remove(path);
    }
  }
  QList<Leftover> all;
  for (const auto& [id, leftover] : byId) {
    if (!live.contains(id)) all << leftover;
  }
  return all;
}
