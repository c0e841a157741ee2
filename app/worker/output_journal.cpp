#include "worker/output_journal.h"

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
  if (!QDir().mkpath(_folder)) return;
  Json entry = Json::object();
  entry["writer"] = ProcessStamp::own().toStdString();
  entry["content"] = content;
  const QByteArray text = QByteArray::fromStdString(entry.dump());
  // Whole or not at all: written beside, then renamed over (without waiting for the disk, which
  // only a power cut would need).
  const QString part = path + QLatin1Char('.') + ProcessStamp::own() + QLatin1Char('.') + QLatin1String(kPartKind);
  QFile file(part);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
    file.remove();
    return;
  }
  file.close();
  const QByteArray from = QFile::encodeName(part);
  const QByteArray to = QFile::encodeName(path);
  // Over an earlier note it is swapped in and the old one removed: a rename that replaces a file
  // makes ext4 write the new one out at once, a disk write in the middle of every run.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
    ::unlink(from.constData());
    return;
  }
  if (std::rename(from.constData(), to.constData()) != 0) QFile::remove(part);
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
