#include "utils/output_path.h"

#include <cerrno>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/app_folders.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/task_helper/process_stamp.h"

namespace {

// Output paths handed out in this run whose tasks have not ended. The file system alone cannot
// tell: two tasks queued together both see a free name, and the second run would overwrite the
// first one's output.
QMutex& reservedMutex() {
  static QMutex mutex;
  return mutex;
}

QSet<QString>& reservedPaths() {
  static QSet<QString> paths;
  return paths;
}

bool isReserved(const QString& path) { return reservedPaths().contains(path); }

// Names held by the other running copies of the program too (one started with another home, or
// as this one ends): a file per name in a private folder of the user's runtime folder holds the
// stamp of the process that holds it. One whose process has ended holds nothing. Asked at each
// use: the folder follows the environment the program runs in.
QString reservationFolder() {
  const QString runtime = AppFolders::privateRuntimeDir();
  if (runtime.isEmpty()) return QString();
  const QString folder = runtime + QStringLiteral("/tervik-output-names");
  return AppFolders::makePrivateFolder(folder) ? folder : QString();
}

// How long choosing a name waits for another copy that holds the lock over the names (it holds
// it only while it chooses one): the wait is on the UI thread, so it is bounded.
constexpr int kReservationLockWaitMs = 2000;

// The lock over the reservation files while it lives: choosing and holding a name is one step
// for every process.
class ReservationLock {
 public:
  ReservationLock() : _folder(reservationFolder()) {
    if (_folder.isEmpty()) return;
    // Not through a link, and never handed to a program we start.
    _fd = ::open(QFile::encodeName(_folder + QStringLiteral("/.lock")).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (_fd < 0) {
      _folder.clear();
      return;
    }
    QElapsedTimer waited;
    waited.start();
    while (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > kReservationLockWaitMs) {
        _timedOut = errno == EWOULDBLOCK;
        ::close(std::exchange(_fd, -1));
        if (!_timedOut) _folder.clear();
        return;
      }
      QThread::msleep(2);
    }
  }
  ~ReservationLock() {
    if (_fd >= 0) ::close(_fd);
  }
  ReservationLock(const ReservationLock&) = delete;
  ReservationLock& operator=(const ReservationLock&) = delete;
  // Without it (no private folder to be had) names are held within this process only.
  bool held() const { return _fd >= 0; }
  // Another process held the lock for longer than the bound.
  bool timedOut() const { return _timedOut; }
  const QString& folder() const { return _folder; }

 private:
  QString _folder;
  int _fd = -1;
  bool _timedOut = false;
};

QString reservationOf(const QString& folder, const QString& path) {
  return folder + QLatin1Char('/') +
         QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The reservation file of `path`, opened without following a link and only if it is a plain file.
int openReservation(const QString& folder, const QString& path, int flags) {
  const int fd = ::open(QFile::encodeName(reservationOf(folder, path)).constData(),
                        flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

QByteArray holderOf(const ReservationLock& lock, const QString& path) {
  const int fd = openReservation(lock.folder(), path, O_RDONLY);
  if (fd < 0) return QByteArray();
  QByteArray stamp(64, '\0');
  const ssize_t read = ::read(fd, stamp.data(), stamp.size());
  ::close(fd);
  return read > 0 ? stamp.left(read) : QByteArray();
}

// Holds `path` for this process unless a live other one holds it. Under a held ReservationLock.
bool holdAcrossProcesses(const QString& path, const ReservationLock& lock) {
  const QString holder = QString::fromLatin1(holderOf(lock, path));
  if (!holder.isEmpty() && holder != ProcessStamp::own() && ProcessStamp::namesLiveProcess(holder)) return false;
  // Created if missing and emptied only once opened: O_TRUNC would empty what a link names.
  const int fd = openReservation(lock.folder(), path, O_WRONLY | O_CREAT);
  if (fd >= 0) {
    const QByteArray own = ProcessStamp::own().toLatin1();
    if (::ftruncate(fd, 0) != 0 || ::write(fd, own.constData(), own.size()) != own.size()) {
      qWarning().noquote() << "cannot hold the output name" << path << "for other running copies";
    }
    ::close(fd);
  }
  return true;
}

// Whether `path` is free here and in every other running copy, and then held.
bool takeName(const QString& path, const ReservationLock& lock) {
  if (isReserved(path)) return false;
  return !lock.held() || holdAcrossProcesses(path, lock);
}

QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

// The longest file name the usual file systems take, in bytes.
constexpr qsizetype kMostNameBytes = 255;

// `base` shortened, whole characters at a time, until it and `tail` take at most kMostNameBytes
// bytes in UTF-8: the counter or time stamp and the extension always stay.
QString fittedBase(const QString& base, const QString& tail) {
  const qsizetype room = kMostNameBytes - tail.toUtf8().size();
  QString fitted = base;
  qsizetype bytes = fitted.toUtf8().size();
  while (bytes > room && !fitted.isEmpty()) {
    // A character outside the basic plane is a surrogate pair: both halves go together.
    const qsizetype cut = fitted.size() >= 2 && fitted.back().isLowSurrogate() ? 2 : 1;
    bytes -= fitted.right(cut).toUtf8().size();
    fitted.chop(cut);
  }
  return fitted;
}

// `folder`/`base` + `suffix` + `dotExtension`, its base shortened so the name fits.
QString namedPath(const QString& folder, const QString& base, const QString& suffix, const QString& dotExtension) {
  return joinPath(folder, fittedBase(base, suffix + dotExtension) + suffix + dotExtension);
}

// A time-stamp name handed out earlier in the same millisecond: wait for the next one.
QString freeStampedPath(const QString& folder, const QString& base, const QString& dotExtension,
                        const ReservationLock& lock) {
  QString path;
  for (;;) {
    path = namedPath(folder, base, outputStampSuffix(QDateTime::currentDateTime()), dotExtension);
    if (takeName(path, lock)) return path;
    QThread::usleep(200);
  }
}

QString chosenFolder(const QString& inputPath, const QString& folder) {
  if (folder == QLatin1String("Same as input") || folder == QLatin1String("Same as first input")) {
    return QFileInfo(inputPath).path();
  }
  if (folder == QLatin1String("Default")) {
    const QVariant stored = Cache::settingsBox().get(QStringLiteral("outputDir"));
    if (stored.typeId() != QMetaType::QString) {
      throw std::runtime_error("No default output folder is set (setting \"outputDir\").");
    }
    return stored.toString();
  }
  return folder;
}

}  // namespace

QString outputCounterSuffix(int n) { return QStringLiteral("_(%1)").arg(n); }

QString outputStampSuffix(const QDateTime& when) {
  return QLatin1Char('_') + QLocale::c().toString(when, QStringLiteral("yyyyMMddHHmm-sszzz")) + QLatin1Char('p');
}

QString removeSuffix(const QString& name) {
  static const QRegularExpression suffix(QStringLiteral("_\\(\\d+\\)\\z"));
  QString out = name;
  return out.replace(suffix, QString());
}

QString remove12DigitSuffix(const QString& name) {
  static const QRegularExpression suffix(QStringLiteral("_\\d{12}-\\d{5}p\\z"));
  QString out = name;
  return out.replace(suffix, QString());
}

QCoro::Task<QString> getOutputPath(QString inputPath, QString folder, OutputPathOptions options) {
  const QFileInfo input(inputPath);
  QString base = remove12DigitSuffix(removeSuffix(input.completeBaseName()));
  if (options.rename && !options.rename->isEmpty()) base = *options.rename;

  const QString chosen = chosenFolder(inputPath, folder);

  QString extension = input.suffix();
  if (options.selectedFormat && *options.selectedFormat != QLatin1String("copy")) {
    extension = *options.selectedFormat;
  }
  // A name without an extension keeps none rather than gaining a stray point.
  const QString dotExtension = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;

  const QVariant style = Cache::settingsBox().get(QStringLiteral("outputFileName"));
  const bool counter = style.isNull() || style.toString() == QLatin1String("Incremental counter");

  // Choosing and reserving happen without a suspension in between, so two calls never meet.
  QMutexLocker lock(&reservedMutex());
  const ReservationLock shared;
  if (shared.timedOut()) {
    throw std::runtime_error(
        ("No output name can be chosen: another running copy of Tervik has held the lock over output names (\"" +
         shared.folder() + "/.lock\") for longer than " + QString::number(kReservationLockWaitMs / 1000) + " seconds.")
            .toStdString());
  }
  QString result;
  if (counter) {
    for (int i = 1; i <= 100; ++i) {
      const QString candidate = namedPath(chosen, base, outputCounterSuffix(i), dotExtension);
      if (!QFileInfo::exists(candidate) && takeName(candidate, shared)) {
        result = candidate;
        break;
      }
    }
  }
  if (result.isEmpty()) result = freeStampedPath(chosen, base, dotExtension, shared);
  reservedPaths().insert(result);
  co_return result;
}

void releaseOutputPath(const QString& outputPath) {
  QMutexLocker lock(&reservedMutex());
  if (!reservedPaths().remove(outputPath)) return;
  const ReservationLock shared;
  if (shared.timedOut()) {
    // Held until this process ends, when it holds nothing any more.
    qWarning().noquote() << "the output name" << outputPath
                         << "stays held: the lock over output names is held elsewhere";
    return;
  }
  if (shared.held() && holderOf(shared, outputPath) == ProcessStamp::own().toLatin1()) {
    QFile::remove(reservationOf(shared.folder(), outputPath));
  }
}

QString removeCharacters(const QString& name, bool withStamp) {
  // Qt's PCRE2 knows only the short names of the general categories.
  static const QRegularExpression unsafe(
      QStringLiteral("[^\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}\\s]+"),
      QRegularExpression::UseUnicodePropertiesOption);
  const QString stamp = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMddHHmmss"));
  QString out = name;
  out.replace(unsafe, QString());
  if (withStamp) out += QLatin1Char('_') + stamp;
  out = out.toLower().trimmed();
  out.remove(QLatin1Char(' '));
  return out;
}
