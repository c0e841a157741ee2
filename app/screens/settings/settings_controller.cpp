/*
 * Maps the settings page's actions onto the settings store, the history database and the cache
 * cleaner. A setter awaits its store write, and where a change reaches further it then runs an
 * effect from a copy taken at its start; values() reads the store afresh at each call. A write
 * that throws ends the coroutine at its co_await, so the effect after it doesn't run. clearCache()
 * differs by turning exceptions into a result.
 */
#include "screens/settings/settings_controller.h"

#include <stdexcept>

#include <QFileInfo>
#include <QVariant>

#include "models/app_database.h"
#include "models/task_enums.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper.h"

namespace {

// Names under which the values are kept in the store. Their spelling, uneven capitals included,
// must stay, or values already saved would read as absent.
const QString kTheme = QStringLiteral("apptheme");
const QString kOutputDir = QStringLiteral("outputDir");
const QString kOutputDirIsDefault = QStringLiteral("isoutputDirIsDefault");
const QString kOutputFileName = QStringLiteral("outputFileName");
const QString kSendData = QStringLiteral("sendData");
const QString kSendErrorReport = QStringLiteral("sendErrorReport");

bool boolOr(const QVariant& value, bool fallback) { return value.isNull() ? fallback : value.toBool(); }

QCoro::Task<void> storePut(QString key, QVariant value) {
  QCoro::Task<void> write = Cache::settingsBox().put(std::move(key), std::move(value));
  co_await std::move(write);
}

QCoro::Task<void> storeRemove(QString key) {
  QCoro::Task<void> removal = Cache::settingsBox().remove(std::move(key));
  co_await std::move(removal);
}

void run(const std::function<void()>& effect) {
  if (effect) effect();
}

}  // namespace

// These texts are at once the menu labels, the stored values and what setFileNameSuffix() accepts,
// so rewording one makes a stored choice unknown.
const QString SettingsController::kIncrementalCounter = QStringLiteral("Incremental counter");
const QString SettingsController::kTimestamp = QStringLiteral("Timestamp");

SettingsController::SettingsController(Effects effects) : _effects(std::move(effects)) {}

SettingsValues SettingsController::values() {
  const BoxStorageImplementation& box = Cache::settingsBox();
  SettingsValues values;
  const QVariant theme = box.get(kTheme);
  // An absent theme means dark; a stored text other than exactly "dark" means light.
  values.darkTheme = theme.isNull() || theme.toString() == QLatin1String("dark");
  const QVariant folder = box.get(kOutputDir);
  if (!folder.isNull()) values.outputDir = folder.toString();
  values.outputDirIsDefault = boolOr(box.get(kOutputDirIsDefault), false);
  const QVariant suffix = box.get(kOutputFileName);
  values.fileNameSuffix = suffix.isNull() ? kIncrementalCounter : suffix.toString();
  values.sendData = boolOr(box.get(kSendData), true);
  values.sendErrorReport = boolOr(box.get(kSendErrorReport), true);
  return values;
}

QStringList SettingsController::fileNameSuffixes() { return {kIncrementalCounter, kTimestamp}; }

QCoro::Task<void> SettingsController::setDarkTheme(bool dark) {
  // The copy lives in the coroutine's frame, so nothing after the co_await reads `this`, which may
  // be gone by then.
  const Effects effects = _effects;
  QCoro::Task<void> write = storePut(kTheme, dark ? QStringLiteral("dark") : QStringLiteral("light"));
  co_await std::move(write);
  run(effects.toggleTheme);
}

QCoro::Task<void> SettingsController::setOutputDir(QString folder) {
  QCoro::Task<void> write = storePut(kOutputDir, folder);
  co_await std::move(write);
}

QCoro::Task<void> SettingsController::clearOutputDir() {
  const Effects effects = _effects;
  // The steps run in order and stop at the first failure: if removing the folder fails, the flag
  // stays and the tools are not told.
  QCoro::Task<void> folder = storeRemove(kOutputDir);
  co_await std::move(folder);
  QCoro::Task<void> flag = storeRemove(kOutputDirIsDefault);
  co_await std::move(flag);
  run(effects.makeOutputPathSameAsInput);
}

QCoro::Task<void> SettingsController::setOutputDirIsDefault(bool on) {
  const Effects effects = _effects;
  // The write comes first: making the paths default reads the flag.
  QCoro::Task<void> write = storePut(kOutputDirIsDefault, on);
  co_await std::move(write);
  run(on ? effects.makeOutputPathsDefault : effects.makeOutputPathSameAsInput);
}

QCoro::Task<void> SettingsController::setFileNameSuffix(QString suffix) {
  // Thrown inside a coroutine, this reaches the caller when the task is awaited, not at the call,
  // and nothing has been written.
  if (!fileNameSuffixes().contains(suffix)) {
    throw std::invalid_argument(("Unknown file name suffix: " + suffix).toStdString());
  }
  QCoro::Task<void> write = storePut(kOutputFileName, suffix);
  co_await std::move(write);
}

QCoro::Task<void> SettingsController::setSendData(bool on) {
  QCoro::Task<void> write = storePut(kSendData, on);
  co_await std::move(write);
}

QCoro::Task<void> SettingsController::setSendErrorReport(bool on) {
  QCoro::Task<void> write = storePut(kSendErrorReport, on);
  co_await std::move(write);
}

QCoro::Task<void> SettingsController::clearHistory() {
  // The list names the rows to keep; being empty, it spares none.
  QCoro::Task<void> deletion = Cache::database().deleteExcept(QStringList{}, TaskFrom::all);
  co_await std::move(deletion);
}

std::optional<QString> SettingsController::thumbnailsFolder() { return TaskHelper::instance().thumbnailsDir; }

QCoro::Task<CacheClearResult> SettingsController::clearCache(std::optional<QString> folder) {
  const QString dataFolder = Cache::dataFolder();
  // The program's folder is taken as the parent of the data folder: "C:/app/data" gives "C:/app".
  const QString appFolder = QFileInfo(dataFolder).path();
  CacheClearResult result;
  try {
    // No folder becomes an empty text, which the cleaner refuses as not known.
    QCoro::Task<CacheClearResult> clearing =
        CacheCleaner::clearInBackground(folder.value_or(QString()), appFolder, dataFolder);
    result = co_await std::move(clearing);
  } catch (const std::exception& e) {
    result = {false, QString::fromUtf8(e.what())};
  }
  if (!result.cleared) {
    ErrorCatcher::instance()._handleAsyncError(result.error, QStringLiteral("SettingsController::clearCache"),
                                               QStringLiteral("other"));
  }
  co_return result;
}

QCoro::Task<void> SettingsController::checkForUpdates() {
  const Effects effects = _effects;
  if (!effects.checkForUpdates) co_return;
  QCoro::Task<void> check = effects.checkForUpdates();
  co_await std::move(check);
}

QCoro::Task<void> SettingsController::reconfigure() {
  // The copy also keeps the callable itself alive: a lambda coroutine reads its captures from the
  // closure object, which must last until the awaited task ends.
  const Effects effects = _effects;
  if (!effects.setupAgain) co_return;
  QCoro::Task<void> setup = effects.setupAgain();
  co_await std::move(setup);
}
