#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "models/task_enums.h"
#include "utils/json_read.h"

class OutputFile;
class QSqlDatabase;
class VideoEditorOptions;
class QSqlRecord;

// A statement of the database failed, or its file cannot be used.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Row of "all_output_files": one finished output; `data` is the output record's JSON text.
struct AllOutputFile {
  std::int64_t id = 0;
  QString data;
  QString fileId;
  QString taskFrom;
  std::optional<QDateTime> createdAt;

  // From a result row by column name; `prefix` is an optional table name put before each column.
  static AllOutputFile fromRow(const QSqlRecord& row, const QString& prefix = {});
  bool operator==(const AllOutputFile& other) const = default;
  QString toString() const;
  Json toJson() const;  // "createdAt" as milliseconds since the epoch, or null
};

// Row of "playgrounds": one saved editor project.
struct Playground {
  std::int64_t id = 0;
  QString data;
  QString playId;
  std::optional<QDateTime> createdAt;

  static Playground fromRow(const QSqlRecord& row, const QString& prefix = {});
  bool operator==(const Playground& other) const = default;
  QString toString() const;
  Json toJson() const;
};

// Row of "analitycs_to_send": one usage record waiting for upload.
struct AnalyticsToSendData {
  std::int64_t id = 0;
  QString data;
  std::optional<QDateTime> createdAt;

  static AnalyticsToSendData fromRow(const QSqlRecord& row, const QString& prefix = {});
  bool operator==(const AnalyticsToSendData& other) const = default;
  QString toString() const;
  Json toJson() const;
};

size_t qHash(const AllOutputFile& row, size_t seed = 0);
size_t qHash(const Playground& row, size_t seed = 0);
size_t qHash(const AnalyticsToSendData& row, size_t seed = 0);

// Insert records: an absent field is not written. "data" (and "file_id", "task_from" or
// "play_id") must be present or the insert is refused.
struct AllOutputFilesCompanion {
  std::optional<std::int64_t> id;
  std::optional<QString> data;
  std::optional<QString> fileId;
  std::optional<QString> taskFrom;
  std::optional<QDateTime> createdAt;
  QString toString() const;
};

struct PlaygroundsCompanion {
  std::optional<std::int64_t> id;
  std::optional<QString> data;
  std::optional<QString> playId;
  std::optional<QDateTime> createdAt;
  QString toString() const;
};

struct AnalyticsToSendCompanion {
  std::optional<std::int64_t> id;
  std::optional<QString> data;
  std::optional<QDateTime> createdAt;
  QString toString() const;
};

// A table of the schema, known by its SQL name.
struct DatabaseTable {
  QString name;
  QString createStatement;
  bool operator==(const DatabaseTable& other) const { return name == other.name; }
};

// The connection of one database file. It opens the file with the first statement, on a thread
// of its own that runs the statements one at a time in the order they were issued.
class DatabaseConnection;

// The SQLite file "output_files.sqlite": history of finished outputs, editor projects and
// queued usage records. Every operation runs on the connection's thread and is awaited without
// blocking the caller; SQL errors reach the caller as a failed completion.
class AppDatabase {
 public:
  static constexpr int schemaVersion = 1;
  static constexpr int pageSize = 10;

  // The connection to "<dataFolder>/output_files.sqlite"; nothing is opened yet.
  static std::shared_ptr<DatabaseConnection> _openConnection(const QString& dataFolder);
  // The database of "<dataFolder>/output_files.sqlite" for the settings store (Cache::init). An
  // existing file is opened and checked now, so a damaged history stops the start with its own
  // message instead of showing an empty one; a missing file is made by the first statement.
  static QCoro::Task<std::shared_ptr<AppDatabase>> openIn(QString dataFolder);

  explicit AppDatabase(std::shared_ptr<DatabaseConnection> connection);
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // Opens the file now (creating it when missing): fails when it is damaged (SQLite's check of
  // every page, and of the indexes against their tables in a file of up to fullCheckLimit()
  // bytes) or of another schema version, leaving it unchanged. Any read that meets damage later
  // fails with the same message, naming what is damaged: no read takes it for the end of its rows.
  QCoro::Task<void> open();
  // The largest file whose indexes are checked at open: that check looks up the row of every index
  // entry, a little more than the page check costs (0.29 s against 0.25 s for 21,000 outputs in
  // 88 MB), and grows faster with the rows.
  static constexpr qint64 kFullCheckLimit = 64LL * 1024 * 1024;
  // The limit in force: kFullCheckLimit unless a test has to open a larger file unchecked.
  static qint64 fullCheckLimit();
  static void setFullCheckLimit(qint64 bytes);

  const DatabaseTable& allOutputFiles() const;
  const DatabaseTable& playgrounds() const;
  const DatabaseTable& analyticsToSend() const;
  // The tables in schema order.
  QList<DatabaseTable> allTables() const;

  // History, newest first; rows of the same second by row id, newest first. `all` means every
  // origin.
  QCoro::Task<void> addFile(OutputFile file);
  // At most 10 records from `offset`. A row whose "data" cannot be read is skipped (and reported
  // once), so one bad row does not hide the others.
  QCoro::Task<QList<OutputFile>> getHistory(int offset, TaskFrom taskFrom);
  // A read that meets an index no longer matching its table (damage the check at open leaves to
  // the reads in a large file) reads the table alone, and says what is damaged once.
  QCoro::Task<QList<AllOutputFile>> getHistoryRows(int offset, TaskFrom taskFrom);
  QCoro::Task<void> insertOutputFile(AllOutputFilesCompanion row);
  QCoro::Task<int> getTotalHistoryCount(TaskFrom taskFrom);
  // Whether the history holds a row of the output `fileId`.
  QCoro::Task<bool> hasFile(QString fileId);
  // The file names ending in ".jpg" that any history row or saved playground names.
  QCoro::Task<QSet<QString>> pictureNamesInUse();
  QCoro::Task<void> deleteIds(QStringList fileIds);
  QCoro::Task<void> deleteExcept(QStringList keepFileIds, TaskFrom taskFrom);

  // Editor projects: saving replaces the project's earlier row.
  QCoro::Task<void> addToPlaygrounds(QString json, QString playId);
  // At most 10 projects from `offset`. A row whose "data" cannot be read is left out (and reported
  // once), so one bad project does not hide the others.
  QCoro::Task<QList<VideoEditorOptions>> getPlaygrounds(int offset);
  QCoro::Task<QList<Playground>> getPlaygroundRows(int offset);
  QCoro::Task<int> getTotalPlaygroundsCount();
  QCoro::Task<void> deletePlaygrounds(QStringList playIds);
  QCoro::Task<void> deletePlaygroundsExcept(QStringList keepPlayIds);

  // Usage records waiting for upload, oldest first.
  QCoro::Task<void> addToAnalytics(QString json);
  QCoro::Task<QList<AnalyticsToSendData>> getAnalytics();
  QCoro::Task<void> deleteAnalytics(std::int64_t id);

 private:
  // Runs `work` on the connection's thread and completes with its result or its failure.
  template <class T>
  QCoro::Task<T> run(std::function<T(QSqlDatabase&)> work);
  QCoro::Task<void> runVoid(std::function<void(QSqlDatabase&)> work);

  std::shared_ptr<DatabaseConnection> _connection;
  std::set<std::int64_t> _reportedRows;  // unreadable history rows already reported
  std::set<std::int64_t> _reportedPlaygrounds;  // unreadable playground rows already reported
  // What a history read found damaged in the indexes (reported once); the history is read from
  // its table alone from then on.
  QString _indexDamage;
};
