#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "screens/settings/cache_cleaner.h"

// The settings as the page shows them, read from the settings store (absent keys give their
// defaults).
struct SettingsValues {
  bool darkTheme = true;
  std::optional<QString> outputDir;
  bool outputDirIsDefault = false;
  QString fileNameSuffix;
  bool sendData = true;
  bool sendErrorReport = true;
};

// What the settings page does, without any view. Every change is written to the settings store
// and awaited first; then its effect follows. The effects that reach past the store (the colour
// set, the tools' folder settings, the update check, the setup) are handed in, so the page wires
// them to the application and tests to recorders. The controller keeps no state of its own:
// everything it answers comes from the store.
class SettingsController {
 public:
  struct Effects {
    std::function<void()> toggleTheme;
    std::function<void()> makeOutputPathsDefault;
    std::function<void()> makeOutputPathSameAsInput;
    std::function<QCoro::Task<void>()> checkForUpdates;
    // Removes the setup's keys and shows the setup (the root view's re-setup).
    std::function<QCoro::Task<void>()> setupAgain;
  };

  static const QString kIncrementalCounter;
  static const QString kTimestamp;

  explicit SettingsController(Effects effects);

  static SettingsValues values();
  // The two file-name suffix styles, in menu order.
  static QStringList fileNameSuffixes();

  // Each task writes, awaits the write, then runs the effect. A failed write fails the task
  // before any effect runs. Effects are taken when the task starts, so a page that goes away
  // while a write is pending does not matter.
  QCoro::Task<void> setDarkTheme(bool dark);
  QCoro::Task<void> setOutputDir(QString folder);
  // Removes the folder and the default switch, then turns the tools' "Default" back.
  QCoro::Task<void> clearOutputDir();
  QCoro::Task<void> setOutputDirIsDefault(bool on);
  // Only the two suffix styles are taken; anything else fails with std::invalid_argument.
  QCoro::Task<void> setFileNameSuffix(QString suffix);
  QCoro::Task<void> setSendData(bool on);
  QCoro::Task<void> setSendErrorReport(bool on);

  // Deletes every row of the output history; output files stay on disk.
  static QCoro::Task<void> clearHistory();

  // The thumbnails folder the tool runner uses; nothing while it is not initialised.
  static std::optional<QString> thumbnailsFolder();
  // Empties `folder` when it is safe to (see CacheCleaner) on a worker thread. A failure is
  // reported to the error catcher with the type "other" and answered, never thrown.
  static QCoro::Task<CacheClearResult> clearCache(std::optional<QString> folder);

  QCoro::Task<void> checkForUpdates();
  QCoro::Task<void> reconfigure();

 private:
  Effects _effects;
};
