#include "models/app_database.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QPromise>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

#include <qcoro/qcorofuture.h>

#include "models/output_file.h"
#include "models/video_editor_options.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/json_read.h"
#include "utils/thumbnails.h"

namespace {

const DatabaseTable& outputFilesTable() {
  static const DatabaseTable table{
      QStringLiteral("all_output_files"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"all_output_files\" ("
                     "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                     "\"data\" TEXT NOT NULL, "
                     "\"file_id\" TEXT NOT NULL, "
                     "\"task_from\" TEXT NOT NULL, "
                     "\"created_at\" INTEGER NULL)")};
  return table;
}

const DatabaseTable& playgroundsTable() {
  static const DatabaseTable table{
      QStringLiteral("playgrounds"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"playgrounds\" ("
                     "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                     "\"data\" TEXT NOT NULL, "
                     "\"play_id\" TEXT NOT NULL, "
                     "\"created_at\" INTEGER NULL)")};
  return table;
}

const DatabaseTable& analyticsTable() {
  static const DatabaseTable table{
      QStringLiteral("analitycs_to_send"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS \"analitycs_to_send\" ("
                     "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                     "\"data\" TEXT NOT NULL, "
                     "\"created_at\" INTEGER NULL)")};
  return table;
}

// The history's pages are read newest first (all origins, or one origin): without these, each
// page and each count reads and sorts the whole table.
const QStringList& historyIndexes() {
  static const QStringList statements = {
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"all_output_files_by_time\" ON \"all_output_files\" "
                     "(\"created_at\" DESC, \"id\" DESC)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS \"all_output_files_by_origin_and_time\" ON \"all_output_files\" "
                     "(\"task_from\", \"created_at\" DESC, \"id\" DESC)")};
  return statements;
}

// ---- reading rows ----

QVariant column(const QSqlRecord& row, const QString& prefix, const char* name) {
  const QString key = prefix.isEmpty() ? QString::fromLatin1(name) : prefix + QLatin1Char('.') + QLatin1String(name);
  const int index = row.indexOf(key);
  if (index < 0) throw DatabaseError("The result has no column \"" + key.toStdString() + "\"");
  return row.value(index);
}

std::optional<QDateTime> dateColumn(const QSqlRecord& row, const QString& prefix) {
  const QVariant value = column(row, prefix, "created_at");
  if (value.isNull()) return std::nullopt;
  return QDateTime::fromSecsSinceEpoch(value.toLongLong());  // local time
}

QVariant secondsOf(const std::optional<QDateTime>& when) {
  if (!when) return QVariant(QMetaType(QMetaType::LongLong));
  return QVariant(static_cast<qlonglong>(when->toUTC().toSecsSinceEpoch()));
}

// ---- printing ----

QString shown(const QString& value) { return value; }
QString shown(std::int64_t value) { return QString::number(value); }
QString shown(const std::optional<QDateTime>& value) {
  return value ? value->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}
template <class T>
QString shownField(const std::optional<T>& value) {
  return value ? QStringLiteral("Value(%1)").arg(shown(*value)) : QStringLiteral("Value.absent()");
}
QString shownField(const std::optional<QDateTime>& value) {
  return value ? QStringLiteral("Value(%1)").arg(shown(value)) : QStringLiteral("Value.absent()");
}

Json millisOrNull(const std::optional<QDateTime>& value) {
  if (!value) return nullptr;
  return value->toMSecsSinceEpoch();
}

// ---- statements ----

void exec(QSqlQuery& query) {
  if (!query.exec()) {
    throw DatabaseError(("SQL statement failed: " + query.lastError().text() + " [" + query.lastQuery() + "]")
                            .toStdString());
  }
}

QSqlQuery prepared(QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) {
  QSqlQuery query(db);
  if (!query.prepare(sql)) {
    throw DatabaseError(("SQL statement refused: " + query.lastError().text() + " [" + sql + "]").toStdString());
  }
  for (const QVariant& arg : args) query.addBindValue(arg);
  exec(query);
  return query;
}

// What one of SQLite's checks finds wrong in the file ("quick_check(3)": its pages;
// "integrity_check(3)": its indexes against their tables too), at most three problems; empty when
// it finds the file sound. A file that is not a database at all fails its first read here.
QStringList damageFound(QSqlDatabase& db, const QString& check) {
  QSqlQuery query(db);
  QStringList found;
  if (!query.exec(QStringLiteral("PRAGMA ") + check)) {
    found << query.lastError().databaseText();
  } else {
    while (query.next()) {
      // Lines such as "*** in database main ***\nPage 4: btreeInitPage() returns error code 11".
      const QString line = query.value(0).toString().remove(QStringLiteral("*** in database main ***")).simplified();
      if (!line.isEmpty()) found << line;
    }
    if (query.lastError().isValid()) found << query.lastError().databaseText();
    if (found == QStringList{QStringLiteral("ok")}) found.clear();
  }
  query.finish();
  return found;
}

DatabaseError damagedHistory(const QString& path, const QStringList& problems) {
  return DatabaseError(("The history database \"" + path + "\" is damaged (" + problems.join(QStringLiteral("; ")) +
                        "). It was left as it is. Move it away to start with an empty history, or put back a "
                        "copy that works.")
                           .toStdString());
}

// Takes every row of `query` in turn. A row SQLite cannot read (a damaged page, an index that
// no longer matches its table) fails the read, saying what is damaged: it never passes for the
// end of the rows.
template <class Take>
void eachRow(QSqlDatabase& db, QSqlQuery& query, Take&& take) {
  while (query.next()) take(query);
  if (!query.lastError().isValid()) return;
  const QString error = query.lastError().text();
  const QString sql = query.lastQuery();
  query.finish();
  const QStringList problems = damageFound(db, QStringLiteral("integrity_check(3)"));
  if (!problems.isEmpty()) throw damagedHistory(db.databaseName(), problems);
  throw DatabaseError(("SQL read failed: " + error + " [" + sql + "]").toStdString());
}

// SQLite keeps every page a statement touched in the connection's cache (up to its cache size),
// so each stored task leaves a few kilobytes there. Once rows are deleted that cache holds only
// pages of what is gone: it is given back.
void releaseCachedPages(QSqlDatabase& db) { prepared(db, QStringLiteral("PRAGMA shrink_memory")); }

// "(?, ?, ?)" with one placeholder per element, bound in order.
QString placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
  return QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QVariantList asValues(const QStringList& texts) {
  QVariantList out;
  for (const QString& text : texts) out << text;
  return out;
}

// One insert of the present fields only.
void insert(QSqlDatabase& db, const QString& verb, const QString& table,
            const QList<std::pair<QString, std::optional<QVariant>>>& fields) {
  QStringList names;
  QVariantList values;
  for (const auto& [name, value] : fields) {
    if (!value) continue;
    names << QLatin1Char('"') + name + QLatin1Char('"');
    values << *value;
  }
  prepared(db, verb + QStringLiteral(" INTO \"") + table + QStringLiteral("\" (") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES ") + placeholders(values.size()),
           values);
}

template <class T>
std::optional<QVariant> present(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return QVariant::fromValue(*value);
}
std::optional<QVariant> presentInt(const std::optional<std::int64_t>& value) {
  if (!value) return std::nullopt;
  return QVariant(static_cast<qlonglong>(*value));
}
std::optional<QVariant> presentDate(const std::optional<QDateTime>& value) {
  if (!value) return std::nullopt;
  return secondsOf(value);
}

void require(bool present, const char* table, const char* columnName) {
  if (!present) {
    throw DatabaseError(std::string("An insert into \"") + table + "\" needs a value for \"" + columnName + "\"");
  }
}

int countOf(QSqlQuery& query) {
  if (!query.next()) throw DatabaseError("A count statement gave no row");
  return query.value(0).toInt();
}

void insertPlayground(QSqlDatabase& db, const QString& json, const QString& playId, const QDateTime& now) {
  insert(db, QStringLiteral("INSERT OR REPLACE"), playgroundsTable().name,
         {{QStringLiteral("data"), QVariant(json)},
          {QStringLiteral("play_id"), QVariant(playId)},
          {QStringLiteral("created_at"), secondsOf(now)}});
}

void insertAnalytics(QSqlDatabase& db, const QString& json, const QDateTime& now) {
  insert(db, QStringLiteral("INSERT OR REPLACE"), analyticsTable().name,
         {{QStringLiteral("data"), QVariant(json)}, {QStringLiteral("created_at"), secondsOf(now)}});
}

}  // namespace

// ===== connection =====

class DatabaseConnection {
 public:
  explicit DatabaseConnection(QString filePath)
      : _filePath(std::move(filePath)),
        _name(QStringLiteral("tervik-database-%1").arg(nextId().fetch_add(1))) {}

  ~DatabaseConnection() {
    {
      const std::lock_guard<std::mutex> lock(liveLock());
      live().erase(this);
    }
    stop();
  }

  // Queues `work` behind every statement issued before it.
  QFuture<void> post(std::function<void(QSqlDatabase&)> work) {
    std::call_once(_started, [this] { start(); });
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    if (_stopped) {
      promise->setException(std::make_exception_ptr(DatabaseError("The database was closed before the statement ran")));
      promise->finish();
      return future;
    }
    QMetaObject::invokeMethod(
        _context,
        [this, promise, work = std::move(work)] {
          try {
            QSqlDatabase db = opened();
            work(db);
          } catch (...) {
            promise->setException(std::current_exception());
          }
          promise->finish();
        },
        Qt::QueuedConnection);
    return future;
  }

  // Ends the thread, which closes the file; statements still queued fail. Later statements fail at
  // once.
  void stop() {
    if (!_thread || _stopped.exchange(true)) return;
    _thread->quit();
    _thread->wait();
  }

 private:
  class Thread : public QThread {
   public:
    Thread(QString name, QObject* context) : _name(std::move(name)), _context(context) {}

   protected:
    void run() override {
      exec();
      // Statements still queued are dropped with their context; their callers see a failure.
      delete _context;
      // The connection belongs to this thread: close it here, before the thread ends.
      if (QSqlDatabase::contains(_name)) {
        {
          QSqlDatabase db = QSqlDatabase::database(_name, false);
          db.close();
        }
        QSqlDatabase::removeDatabase(_name);
      }
    }

   private:
    QString _name;
    QObject* _context;
  };

  static std::atomic<int>& nextId() {
    static std::atomic<int> id{1};
    return id;
  }

  void start() {
    _context = new QObject();
    _thread = std::make_unique<Thread>(_name, _context);
    _thread->setObjectName(QStringLiteral("database"));
    _context->moveToThread(_thread.get());
    {
      const std::lock_guard<std::mutex> lock(liveLock());
      live().insert(this);
    }
    static std::once_flag routine;
    std::call_once(routine, [] { qAddPostRoutine(&DatabaseConnection::stopAll); });
    _thread->start();
  }

  // The connections whose thread runs. They stop when the application object goes (the
  // connection of the run is never closed otherwise): the SQL driver's registry goes with the
  // program's statics, and a thread still opening its file then would use it after its end.
  static std::mutex& liveLock() {
    static auto* lock = new std::mutex();
    return *lock;
  }
  static std::set<DatabaseConnection*>& live() {
    static auto* connections = new std::set<DatabaseConnection*>();
    return *connections;
  }
  static void stopAll() {
    std::set<DatabaseConnection*> running;
    {
      const std::lock_guard<std::mutex> lock(liveLock());
      running = live();
    }
    for (DatabaseConnection* connection : running) connection->stop();
  }

  // On the connection's thread: the open database, opening and preparing it first if needed.
  QSqlDatabase opened() {
    if (_ready) return QSqlDatabase::database(_name, false);
    QSqlDatabase db = QSqlDatabase::contains(_name) ? QSqlDatabase::database(_name, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
    db.setDatabaseName(_filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
      throw DatabaseError(("The database \"" + _filePath + "\" cannot be opened: " + db.lastError().text())
                              .toStdString());
    }
    try {
      // Before anything is written: a damaged file is never changed, so the user can keep it.
      checkIntact(db);
      prepareSchema(db);
    } catch (...) {
      db.close();
      throw;
    }
    _ready = true;
    return db;
  }

  // SQLite's own check of the file before it is used: every page (quick_check), and in a file of
  // up to AppDatabase::fullCheckLimit() bytes its indexes against their tables too
  // (integrity_check, which reads every row of every index). Damage it finds stops the start; an
  // index damaged in a larger file is found by the first read that meets it (eachRow).
  void checkIntact(QSqlDatabase& db) {
    const bool small = QFileInfo(_filePath).size() <= AppDatabase::fullCheckLimit();
    const QStringList problems =
        damageFound(db, small ? QStringLiteral("integrity_check(3)") : QStringLiteral("quick_check(3)"));
    if (problems.isEmpty()) return;
    throw damagedHistory(_filePath, problems);
  }

  // A new file gets the tables and version 1; version 1 is used as it is; any other version is
  // another program's schema and is left untouched.
  void prepareSchema(QSqlDatabase& db) {
    prepared(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
      QSqlQuery version = prepared(db, QStringLiteral("PRAGMA user_version"));
      const int found = version.next() ? version.value(0).toInt() : 0;
      version.finish();
      if (found == 0) {
        for (const DatabaseTable* table : {&outputFilesTable(), &playgroundsTable(), &analyticsTable()}) {
          prepared(db, table->createStatement);
        }
        prepared(db, QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
      } else if (found != AppDatabase::schemaVersion) {
        throw DatabaseError(("The database \"" + _filePath + "\" has schema version " + QString::number(found) +
                             "; this version of Tervik reads version " +
                             QString::number(AppDatabase::schemaVersion) + ".")
                                .toStdString());
      }
      // Indexes are no part of the schema version: a file of version 1 made without them gets them
      // now and stays readable by every build.
      for (const QString& index : historyIndexes()) prepared(db, index);
      prepared(db, QStringLiteral("COMMIT"));
    } catch (...) {
      QSqlQuery rollback(db);
      rollback.exec(QStringLiteral("ROLLBACK"));
      throw;
    }
    // Readers never wait for the writer, and a second writer waits instead of failing at once.
    QSqlQuery wal(db);
    wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // With the log, a commit need not wait for the disk: a crash of the program loses nothing,
    // a power cut at most the last rows, never the file's consistency.
    wal.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  }

  QString _filePath;
  QString _name;
  std::once_flag _started;
  std::atomic<bool> _stopped{false};
  std::unique_ptr<Thread> _thread;
  QObject* _context = nullptr;
  bool _ready = false;  // touched only on the connection's thread
};

// ===== rows =====

AllOutputFile AllOutputFile::fromRow(const QSqlRecord& row, const QString& prefix) {
  return AllOutputFile{column(row, prefix, "id").toLongLong(), column(row, prefix, "data").toString(),
                       column(row, prefix, "file_id").toString(), column(row, prefix, "task_from").toString(),
                       dateColumn(row, prefix)};
}

QString AllOutputFile::toString() const {
  return QStringLiteral("AllOutputFile(id: %1, data: %2, fileId: %3, taskFrom: %4, createdAt: %5)")
      .arg(shown(id), data, fileId, taskFrom, shown(createdAt));
}

Json AllOutputFile::toJson() const {
  Json map = Json::object();
  map["id"] = id;
  map["data"] = data.toStdString();
  map["fileId"] = fileId.toStdString();
  map["taskFrom"] = taskFrom.toStdString();
  map["createdAt"] = millisOrNull(createdAt);
  return map;
}

Playground Playground::fromRow(const QSqlRecord& row, const QString& prefix) {
  return Playground{column(row, prefix, "id").toLongLong(), column(row, prefix, "data").toString(),
                    column(row, prefix, "play_id").toString(), dateColumn(row, prefix)};
}

QString Playground::toString() const {
  return QStringLiteral("Playground(id: %1, data: %2, playId: %3, createdAt: %4)")
      .arg(shown(id), data, playId, shown(createdAt));
}

Json Playground::toJson() const {
  Json map = Json::object();
  map["id"] = id;
  map["data"] = data.toStdString();
  map["playId"] = playId.toStdString();
  map["createdAt"] = millisOrNull(createdAt);
  return map;
}

AnalyticsToSendData AnalyticsToSendData::fromRow(const QSqlRecord& row, const QString& prefix) {
  return AnalyticsToSendData{column(row, prefix, "id").toLongLong(), column(row, prefix, "data").toString(),
                             dateColumn(row, prefix)};
}

QString AnalyticsToSendData::toString() const {
  return QStringLiteral("AnalyticsToSendData(id: %1, data: %2, createdAt: %3)").arg(shown(id), data, shown(createdAt));
}

Json AnalyticsToSendData::toJson() const {
  Json map = Json::object();
  map["id"] = id;
  map["data"] = data.toStdString();
  map["createdAt"] = millisOrNull(createdAt);
  return map;
}

namespace {
size_t hashDate(const std::optional<QDateTime>& value, size_t seed) {
  return value ? qHash(value->toMSecsSinceEpoch(), seed) : qHash(-1, seed);
}
}  // namespace

size_t qHash(const AllOutputFile& row, size_t seed) {
  return qHashMulti(seed, row.id, row.data, row.fileId, row.taskFrom, hashDate(row.createdAt, 0));
}

size_t qHash(const Playground& row, size_t seed) {
  return qHashMulti(seed, row.id, row.data, row.playId, hashDate(row.createdAt, 0));
}

size_t qHash(const AnalyticsToSendData& row, size_t seed) {
  return qHashMulti(seed, row.id, row.data, hashDate(row.createdAt, 0));
}

QString AllOutputFilesCompanion::toString() const {
  return QStringLiteral("AllOutputFilesCompanion(id: %1, data: %2, fileId: %3, taskFrom: %4, createdAt: %5)")
      .arg(shownField(id), shownField(data), shownField(fileId), shownField(taskFrom), shownField(createdAt));
}

QString PlaygroundsCompanion::toString() const {
  return QStringLiteral("PlaygroundsCompanion(id: %1, data: %2, playId: %3, createdAt: %4)")
      .arg(shownField(id), shownField(data), shownField(playId), shownField(createdAt));
}

QString AnalyticsToSendCompanion::toString() const {
  return QStringLiteral("AnalyticsToSendCompanion(id: %1, data: %2, createdAt: %3)")
      .arg(shownField(id), shownField(data), shownField(createdAt));
}

// ===== database =====

std::shared_ptr<DatabaseConnection> AppDatabase::_openConnection(const QString& dataFolder) {
  return std::make_shared<DatabaseConnection>(dataFolder + QStringLiteral("/output_files.sqlite"));
}

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::openIn(QString dataFolder) {
  auto database = std::make_shared<AppDatabase>(_openConnection(dataFolder));
  if (QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("output_files.sqlite")))) {
    QCoro::Task<void> opened = database->open();
    co_await std::move(opened);
  }
  co_return database;
}

namespace {
std::atomic<qint64> fullCheckBytes{AppDatabase::kFullCheckLimit};
}  // namespace

qint64 AppDatabase::fullCheckLimit() { return fullCheckBytes.load(); }

void AppDatabase::setFullCheckLimit(qint64 bytes) { fullCheckBytes.store(bytes); }

AppDatabase::AppDatabase(std::shared_ptr<DatabaseConnection> connection) : _connection(std::move(connection)) {}

// A statement still on its way holds the connection, but no longer runs: run after the database
// went, it would open the file again, perhaps in a folder that is going too.
AppDatabase::~AppDatabase() { _connection->stop(); }

QCoro::Task<void> AppDatabase::open() {
  // Opening is what the first statement does; this one has nothing else to do.
  QCoro::Task<void> task = runVoid([](QSqlDatabase&) {});
  co_await task;
}

const DatabaseTable& AppDatabase::allOutputFiles() const { return outputFilesTable(); }
const DatabaseTable& AppDatabase::playgrounds() const { return playgroundsTable(); }
const DatabaseTable& AppDatabase::analyticsToSend() const { return analyticsTable(); }

QList<DatabaseTable> AppDatabase::allTables() const { return {allOutputFiles(), playgrounds(), analyticsToSend()}; }

template <class T>
QCoro::Task<T> AppDatabase::run(std::function<T(QSqlDatabase&)> work) {
  auto result = std::make_shared<std::optional<T>>();
  // The connection outlives the statement even if this object goes first.
  std::shared_ptr<DatabaseConnection> connection = _connection;
  std::function<void(QSqlDatabase&)> job = [result, work = std::move(work)](QSqlDatabase& db) {
    result->emplace(work(db));
  };
  QFuture<void> done = connection->post(std::move(job));
  co_await done;
  if (!*result) throw DatabaseError("The database was closed before the statement ran");
  co_return std::move(**result);
}

QCoro::Task<void> AppDatabase::runVoid(std::function<void(QSqlDatabase&)> work) {
  std::shared_ptr<DatabaseConnection> connection = _connection;
  QFuture<void> done = connection->post(std::move(work));
  co_await done;
}

QCoro::Task<void> AppDatabase::insertOutputFile(AllOutputFilesCompanion row) {
  QCoro::Task<void> task = runVoid([row](QSqlDatabase& db) {
    require(row.data.has_value(), "all_output_files", "data");
    require(row.fileId.has_value(), "all_output_files", "file_id");
    require(row.taskFrom.has_value(), "all_output_files", "task_from");
    insert(db, QStringLiteral("INSERT"), outputFilesTable().name,
           {{QStringLiteral("id"), presentInt(row.id)},
            {QStringLiteral("data"), present(row.data)},
            {QStringLiteral("file_id"), present(row.fileId)},
            {QStringLiteral("task_from"), present(row.taskFrom)},
            {QStringLiteral("created_at"), presentDate(row.createdAt)}});
  });
  co_await task;
}

QCoro::Task<void> AppDatabase::addFile(OutputFile file) {
  AllOutputFilesCompanion row;
  row.data = QString::fromStdString(file.toJson().dump());
  row.fileId = file.id;
  row.taskFrom = taskFromText(file.from);
  row.createdAt = file.lastRun.toUTC();
  QCoro::Task<void> task = insertOutputFile(std::move(row));
  co_await task;
}

QCoro::Task<QList<OutputFile>> AppDatabase::getHistory(int offset, TaskFrom taskFrom) {
  QCoro::Task<QList<AllOutputFile>> task = getHistoryRows(offset, taskFrom);
  const QList<AllOutputFile> rows = co_await task;
  QList<OutputFile> files;
  for (const AllOutputFile& row : rows) {
    try {
      files.append(OutputFile::fromJson(json_read::parseDocument(row.data.toStdString())));
    } catch (const std::exception& e) {
      if (_reportedRows.insert(row.id).second) {
        ErrorCatcher::instance()._handleAsyncError(
            QStringLiteral("A history row could not be read and is left out (row %1): %2")
                .arg(row.id)
                .arg(QString::fromUtf8(e.what())),
            QStringLiteral("AppDatabase.getHistory"));
      }
    }
  }
  co_return files;
}

QCoro::Task<QList<AllOutputFile>> AppDatabase::getHistoryRows(int offset, TaskFrom taskFrom) {
  const QString origin = taskFromText(taskFrom);
  const bool all = taskFrom == TaskFrom::all;
  const bool indexDamaged = !_indexDamage.isEmpty();
  struct Read {
    QList<AllOutputFile> rows;
    QString indexDamage;  // what the read through the indexes met, when the table gave the rows
  };
  QCoro::Task<Read> task = run<Read>([offset, origin, all, indexDamaged](QSqlDatabase& db) {
    const auto read = [&](bool throughIndexes) {
      QVariantList args;
      QString sql = QStringLiteral("SELECT * FROM all_output_files");
      if (!throughIndexes) sql += QStringLiteral(" NOT INDEXED");
      if (!all) {
        sql += QStringLiteral(" WHERE task_from = ?");
        args << origin;
      }
      // Rows of one batch share their second; the row id keeps the pages stable.
      sql += QStringLiteral(" ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?");
      args << pageSize << offset;
      QSqlQuery query = prepared(db, sql, args);
      QList<AllOutputFile> rows;
      eachRow(db, query, [&rows](QSqlQuery& row) { rows << AllOutputFile::fromRow(row.record()); });
      return rows;
    };
    if (indexDamaged) return Read{read(false), QString()};
    try {
      return Read{read(true), QString()};
    } catch (const DatabaseError& damage) {
      // An index that no longer matches its table: the table itself still holds every row, in
      // the same order. Damage of the table fails this read too.
      return Read{read(false), QString::fromUtf8(damage.what())};
    }
  });
  Read value = co_await task;
  if (!value.indexDamage.isEmpty() && _indexDamage.isEmpty()) {
    _indexDamage = value.indexDamage;
    ErrorCatcher::instance()._handleAsyncError(
        QStringLiteral("The history is read without its indexes: %1").arg(_indexDamage),
        QStringLiteral("AppDatabase.getHistoryRows"));
  }
  co_return value.rows;
}

QCoro::Task<QSet<QString>> AppDatabase::pictureNamesInUse() {
  QCoro::Task<QSet<QString>> task = run<QSet<QString>>([](QSqlDatabase& db) {
    QSet<QString> names;
    for (const QString& table : {QStringLiteral("all_output_files"), QStringLiteral("playgrounds")}) {
      QSqlQuery query = prepared(db, QStringLiteral("SELECT data FROM ") + table);
      // A read cut short would take the rest's pictures for unused ones.
      eachRow(db, query, [&names](QSqlQuery& row) { Thumbnails::addNamesIn(row.value(0).toString(), names); });
    }
    return names;
  });
  auto value = co_await task;
  co_return value;
}

QCoro::Task<int> AppDatabase::getTotalHistoryCount(TaskFrom taskFrom) {
  const QString origin = taskFromText(taskFrom);
  const bool all = taskFrom == TaskFrom::all;
  QCoro::Task<int> task = run<int>([origin, all](QSqlDatabase& db) {
    if (all) {
      QSqlQuery query = prepared(db, QStringLiteral("SELECT COUNT(*) AS c FROM all_output_files"));
      return countOf(query);
    }
    QSqlQuery query =
        prepared(db, QStringLiteral("SELECT COUNT(*) AS c FROM all_output_files WHERE task_from = ?"), {origin});
    return countOf(query);
  });
  auto value = co_await task;
  co_return value;
}

QCoro::Task<bool> AppDatabase::hasFile(QString fileId) {
  QCoro::Task<int> task = run<int>([fileId](QSqlDatabase& db) {
    QSqlQuery query =
        prepared(db, QStringLiteral("SELECT COUNT(*) AS c FROM all_output_files WHERE file_id = ?"), {fileId});
    return countOf(query);
  });
  const int count = co_await task;
  co_return count > 0;
}

QCoro::Task<void> AppDatabase::deleteIds(QStringList fileIds) {
  QCoro::Task<void> task = runVoid([fileIds](QSqlDatabase& db) {
    prepared(db, QStringLiteral("DELETE FROM all_output_files WHERE file_id IN ") + placeholders(fileIds.size()),
             asValues(fileIds));
    releaseCachedPages(db);
  });
  co_await task;
}

QCoro::Task<void> AppDatabase::deleteExcept(QStringList keepFileIds, TaskFrom taskFrom) {
  const QString origin = taskFromText(taskFrom);
  const bool all = taskFrom == TaskFrom::all;
  QCoro::Task<void> task = runVoid([keepFileIds, origin, all](QSqlDatabase& db) {
    QString sql = QStringLiteral("DELETE FROM all_output_files WHERE file_id NOT IN ") + placeholders(keepFileIds.size());
    QVariantList args = asValues(keepFileIds);
    if (!all) {
      sql += QStringLiteral(" AND task_from = ?");
      args << origin;
    }
    prepared(db, sql, args);
    releaseCachedPages(db);
  });
  co_await task;
}

QCoro::Task<void> AppDatabase::addToPlaygrounds(QString json, QString playId) {
  QStringList replaced;
  replaced.append(playId);
  QCoro::Task<void> removal = deletePlaygrounds(replaced);
  co_await removal;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QCoro::Task<void> task = runVoid([json, playId, now](QSqlDatabase& db) { insertPlayground(db, json, playId, now); });
  co_await task;
}

QCoro::Task<QList<VideoEditorOptions>> AppDatabase::getPlaygrounds(int offset) {
  QCoro::Task<QList<Playground>> task = getPlaygroundRows(offset);
  const QList<Playground> rows = co_await task;
  QList<VideoEditorOptions> projects;
  for (const Playground& row : rows) {
    try {
      projects.append(VideoEditorOptions::fromJson(json_read::parseDocument(row.data.toStdString())));
    } catch (const std::exception& e) {
      // One project that cannot be read is left out; the others are the user's all the same.
      if (_reportedPlaygrounds.insert(row.id).second) {
        ErrorCatcher::instance()._handleAsyncError(
            QStringLiteral("A saved playground could not be read and is left out (row %1): %2")
                .arg(row.id)
                .arg(QString::fromUtf8(e.what())),
            QStringLiteral("AppDatabase.getPlaygrounds"));
      }
    }
  }
  co_return projects;
}

QCoro::Task<QList<Playground>> AppDatabase::getPlaygroundRows(int offset) {
  QCoro::Task<QList<Playground>> task = run<QList<Playground>>([offset](QSqlDatabase& db) {
    QSqlQuery query =
        prepared(db, QStringLiteral("SELECT * FROM playgrounds ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"),
                 {pageSize, offset});
    QList<Playground> rows;
    eachRow(db, query, [&rows](QSqlQuery& row) { rows << Playground::fromRow(row.record()); });
    return rows;
  });
  auto value = co_await task;
  co_return value;
}

QCoro::Task<int> AppDatabase::getTotalPlaygroundsCount() {
  QCoro::Task<int> task = run<int>([](QSqlDatabase& db) {
    QSqlQuery query = prepared(db, QStringLiteral("SELECT COUNT(*) AS c FROM playgrounds"));
    return countOf(query);
  });
  auto value = co_await task;
  co_return value;
}

QCoro::Task<void> AppDatabase::deletePlaygrounds(QStringList playIds) {
  QCoro::Task<void> task = runVoid([playIds](QSqlDatabase& db) {
    prepared(db, QStringLiteral("DELETE FROM playgrounds WHERE play_id IN ") + placeholders(playIds.size()),
             asValues(playIds));
  });
  co_await task;
}

QCoro::Task<void> AppDatabase::deletePlaygroundsExcept(QStringList keepPlayIds) {
  QCoro::Task<void> task = runVoid([keepPlayIds](QSqlDatabase& db) {
    prepared(db, QStringLiteral("DELETE FROM playgrounds WHERE play_id NOT IN ") + placeholders(keepPlayIds.size()),
             asValues(keepPlayIds));
  });
  co_await task;
}

QCoro::Task<void> AppDatabase::addToAnalytics(QString json) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QCoro::Task<void> task = runVoid([json, now](QSqlDatabase& db) { insertAnalytics(db, json, now); });
  co_await task;
}

QCoro::Task<QList<AnalyticsToSendData>> AppDatabase::getAnalytics() {
  QCoro::Task<QList<AnalyticsToSendData>> task = run<QList<AnalyticsToSendData>>([](QSqlDatabase& db) {
    QSqlQuery query = prepared(db, QStringLiteral("SELECT * FROM analitycs_to_send ORDER BY created_at ASC, id ASC"));
    QList<AnalyticsToSendData> rows;
    eachRow(db, query, [&rows](QSqlQuery& row) { rows << AnalyticsToSendData::fromRow(row.record()); });
    return rows;
  });
  auto value = co_await task;
  co_return value;
}

QCoro::Task<void> AppDatabase::deleteAnalytics(std::int64_t id) {
  QCoro::Task<void> task = runVoid([id](QSqlDatabase& db) {
    prepared(db, QStringLiteral("DELETE FROM analitycs_to_send WHERE id = ?"), {static_cast<qlonglong>(id)});
  });
  co_await task;
}
