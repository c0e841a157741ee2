#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "screens/settings/settings_controller.h"
#include "widgets/icons.h"

class MyPopupMenuButton;
class SettingsTile;
class ShellButton;
class TextLabel;
class ThemeSwitch;
class ToggleSwitch;

// The settings section's page: the heading "Settings" and nine rows, each showing its value from
// the settings store. Every control writes the store first (SettingsController), then the
// setting's effect follows, then the page reads the store again (refresh). The page keeps no
// values of its own.
class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsPage(QWidget* parent = nullptr);

  // Shows the stored values again.
  void refresh();

  // What the controls do; each completes after its redraw (and its message, if any, has closed).
  QCoro::Task<void> changeTheme(bool dark);
  QCoro::Task<void> chooseOutputDir(QString folder);
  QCoro::Task<void> clearOutputDir();
  QCoro::Task<void> changeOutputDirIsDefault(bool on);
  QCoro::Task<void> chooseFileNameSuffix(QString suffix);
  QCoro::Task<void> clearHistory();
  QCoro::Task<void> clearCache();
  QCoro::Task<void> checkForUpdates();
  QCoro::Task<void> reconfigure();
  QCoro::Task<void> changeSendData(bool on);
  QCoro::Task<void> changeSendErrorReport(bool on);

  // The rows, in order, and their controls.
  const QList<SettingsTile*>& tiles() const { return _tiles; }
  SettingsTile* tile(const QString& title) const;
  ThemeSwitch* themeSwitch() const { return _themeSwitch; }
  ShellButton* outputDirChip() const { return _outputDirChip; }
  TextLabel* outputDirText() const { return _outputDirText; }
  QWidget* clearOutputDirButton() const { return _clearOutputDir; }
  ToggleSwitch* outputDirIsDefaultSwitch() const { return _outputDirIsDefault; }
  MyPopupMenuButton* suffixMenu() const { return _suffixMenu; }
  ShellButton* suffixChip() const { return _suffixChip; }
  ToggleSwitch* sendDataSwitch() const { return _sendData; }
  ToggleSwitch* sendErrorReportSwitch() const { return _sendErrorReport; }
  ShellButton* button(const QString& rowTitle) const;

  static const QString kCheckForUpdatesDescription;
  // The update row's text in a build without a feed address, whose "Check" is disabled.
  static const QString kNoUpdateFeedDescription;

 private:
  SettingsTile* addTile(const QString& title, const QString& description, Icon icon, QWidget* control,
                        QWidget* extra = nullptr);
  QWidget* makeOutputDirExtra();
  void pickOutputDir();
  void listenToUpdateChecks();

  SettingsController _controller;
  QWidget* _column = nullptr;
  QList<SettingsTile*> _tiles;
  QList<ShellButton*> _buttons;
  ThemeSwitch* _themeSwitch = nullptr;
  ShellButton* _outputDirChip = nullptr;
  SettingsTile* _outputDirTile = nullptr;
  TextLabel* _outputDirText = nullptr;
  QWidget* _clearOutputDir = nullptr;
  ToggleSwitch* _outputDirIsDefault = nullptr;
  MyPopupMenuButton* _suffixMenu = nullptr;
  ShellButton* _suffixChip = nullptr;
  ToggleSwitch* _sendData = nullptr;
  ToggleSwitch* _sendErrorReport = nullptr;
};
