#pragma once

#include <cstdint>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "utils/json_read.h"

// A note, in the app's data folder, of every output a task is writing, so that what a quit or a
// crash interrupted is settled by the next start: a half-written output is removed, a finished
// one gets its history row. Each task (named by its id) has up to two small files, each with one
// writer:
// - "<id>.record": the state holder's output record, written before the task is queued;
// - "<id>.run": the worker's note of the run, written before its first program starts and again,
//   as finished, once every program has exited 0 (before the output is checked).
// The worker drops its note when it ends a task without a usable output (cancelled, failed); the
// state holder drops both once a task's end is settled (its history row written, or nothing of
// it to keep). Each file names the process that wrote it on its first line: entries of a program
// that still runs are left to it, even when read in the middle of a rewrite. Each also carries the
// length and checksum of its content, so a note torn by a power cut reads as none. A note that
// cannot be written whole is not put in place, and its task fails before its program starts: an
// output the next start could not settle is never made.
class OutputJournal {
 public:
  // The worker's note of a run.
  struct Run {
    QString outputPath;
    // A file was at the output path before the run: it is never taken for a half-written output.
    bool existedBefore = false;
    // Files the run writes beside the output to choose it from (never there before it); none of
    // them outlives the run, so the next start removes what is left of them, finished or not.
    QStringList candidatePaths;
    // Every program exited 0; the output is whole. The fields below are set then.
    bool finished = false;
    bool isImage = false;
    bool needsVideo = false;
    std::int64_t expectedMs = 0;
    std::int64_t timeMs = 0;
    // The output length ffmpeg reported writing; none when it reported none.
    std::optional<std::int64_t> writtenMs;

    bool operator==(const Run&) const = default;
  };

  // A task's entry whose writers have all ended.
  struct Leftover {
    QString id;
    std::optional<Json> record;  // the output record's JSON
    std::optional<Run> run;
  };

  // The journal in "<appDir>/data/unfinished-outputs".
  explicit OutputJournal(const QString& appDir);
  // The journal of the calling thread's process runner; nothing before it is initialised.
  static std::optional<OutputJournal> ofThisThread();

  const QString& folder() const { return _folder; }

  // Each puts the note in place whole, or leaves none where there was none (an earlier note of the
  // id stays as it was): 0 once written, else the system's error (errno: ENOSPC on a full disk).
  [[nodiscard]] int writeRecord(const QString& id, const Json& record) const;
  [[nodiscard]] int writeRun(const QString& id, const Run& run) const;
  // The reason a task fails with when its note could not be written with `error`: "Tervik's data
  // folder is full: …" for a full disk.
  QString unwrittenReason(int error) const;
  void dropRun(const QString& id) const;
  void dropRecord(const QString& id) const;
  // The run note first: a record left alone is dropped unread by a later start.
  void drop(const QString& id) const;

  // The entries that no running program writes, by id; files that cannot be read whole are
  // left out, and removed unless a running program wrote them.
  QList<Leftover> leftovers() const;

 private:
  QString _path(const QString& id, const char* kind) const;
  int _write(const QString& path, const Json& content) const;

  QString _folder;
};
