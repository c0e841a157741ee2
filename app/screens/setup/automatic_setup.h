#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "screens/setup/automatic_setup_controller.h"
#include "screens/setup/get_sudo_pass_dialog.h"
#include "screens/setup/manual_setup.h"
#include "widgets/overlay_layer.h"

class IconView;
class IndeterminateProgressBar;
class QStackedLayout;
class SetupShell;
class ShellButton;
class TerminalView;
class TextLabel;

// The first-start setup screen: "Start Setup" installs FFmpeg and ImageMagick through the
// installer in the setup shell and follows its output; a link leads to the manual setup. The
// screen only shows the controller's state and forwards the user's actions to it.
class AutomaticSetup : public QWidget {
  Q_OBJECT

 public:
  // On the UI thread's setup shell with the usual waits.
  explicit AutomaticSetup(std::function<void()> onSetupDone, QWidget* parent = nullptr);
  AutomaticSetup(std::function<void()> onSetupDone, SetupShell& shell, AutomaticSetupController::Waits waits,
                 QWidget* parent = nullptr);
  // The shell ends with the screen.
  ~AutomaticSetup() override;

  AutomaticSetupController* controller() const { return _controller; }

  // ---- Parts (tests, gallery) ----
  QWidget* startView() const { return _startView; }
  QWidget* installingView() const { return _installingView; }
  QWidget* errorView() const { return _errorView; }
  ShellButton* startButton() const { return _startButton; }
  ShellButton* manualLink() const { return _manualLink; }
  ShellButton* cancelButton() const { return _cancelButton; }
  ShellButton* goBackButton() const { return _goBackButton; }
  ShellButton* supportButton() const { return _supportButton; }
  TextLabel* phaseLabel() const { return _phaseLabel; }
  QWidget* logsToggle() const { return _logsToggle; }
  TextLabel* logsToggleLabel() const { return _logsToggleLabel; }
  QWidget* logBox() const { return _logBox; }
  TerminalView* logView() const { return _logView; }
  ManualSetup* manualSetup() const { return _manualSetup; }
  GetSudoPassDialog* passwordDialog() const { return _passwordDialog; }

  // The support page's address.
  static QString supportUrl();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QWidget* buildStartView();
  QWidget* buildInstallingView();
  QWidget* buildErrorView();
  void rebuild();
  void openManualSetup();
  void closeManualSetup();
  void showPasswordDialog();
  void closePasswordDialog();

  std::function<void()> _onSetupDone;
  AutomaticSetupController* _controller;
  bool _composited = false;
  bool _logsWereShown = false;

  QStackedLayout* _pages = nullptr;
  QWidget* _main = nullptr;
  QWidget* _startView = nullptr;
  QWidget* _installingView = nullptr;
  QWidget* _errorView = nullptr;
  ShellButton* _startButton = nullptr;
  ShellButton* _manualLink = nullptr;
  ShellButton* _cancelButton = nullptr;
  ShellButton* _goBackButton = nullptr;
  ShellButton* _supportButton = nullptr;
  TextLabel* _phaseLabel = nullptr;
  IndeterminateProgressBar* _progressBar = nullptr;
  QWidget* _logsToggle = nullptr;
  TextLabel* _logsToggleLabel = nullptr;
  IconView* _logsToggleIcon = nullptr;
  QWidget* _logBox = nullptr;
  TerminalView* _logView = nullptr;
  QPointer<ManualSetup> _manualSetup;
  QPointer<GetSudoPassDialog> _passwordDialog;
  OverlayHandle _passwordFrame;
};

// Makes the automatic setup the setup screen that the root view shows.
void registerAutomaticSetup();
