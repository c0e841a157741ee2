#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ActivityIndicator;
class EnterPathTextField;
class MyBackButton;
class ShellButton;

// The manual setup: the user installs FFmpeg and ImageMagick in their own terminal and gives the
// two program paths, each tested before it counts. On opening it first probes the usual install
// folders; when both programs are found there it finishes by itself.
class ManualSetup : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kInstallCommand = "sudo apt install ffmpeg imagemagick";

  // `onBack` closes the page from its first step (the screen that opened it); without one the
  // first step has no back link.
  explicit ManualSetup(std::function<void()> onSetupDone, std::function<void()> onBack = {},
                       QWidget* parent = nullptr);
  ~ManualSetup() override;

  // ---- State ----
  int step() const { return _step; }
  bool isFfmpegValid() const { return _isFfmpegValid; }
  bool isMagickValid() const { return _isMagickValid; }
  const QString& ffmpegInput() const { return _ffmpegInput; }
  const QString& magickInput() const { return _magickInput; }
  bool isProbing() const { return _isProbing; }

  // ---- Operations ----
  // Started once, after the first frame.
  QCoro::Task<void> checkOnAssumedPaths();
  void onFfmpegPathChange(const QString& text);
  void onMagickPathChange(const QString& text);
  // Stores both paths, points the tool runner at them, shows the success toast when
  // `showMessage`, and calls onSetupDone 2 s later.
  QCoro::Task<void> onDone(bool showMessage = true);
  QCoro::Task<void> checkFfmpeg();
  QCoro::Task<void> checkMagick();

  // ---- Parts (tests, gallery) ----
  EnterPathTextField* ffmpegRow() const { return _ffmpegRow; }
  EnterPathTextField* magickRow() const { return _magickRow; }
  ShellButton* finalStepButton() const { return _finalStepButton; }
  ShellButton* doneButton() const { return _doneButton; }
  MyBackButton* firstStepBack() const { return _firstStepBack; }
  MyBackButton* secondStepBack() const { return _secondStepBack; }
  QWidget* firstStep() const { return _firstStep; }
  QWidget* secondStep() const { return _secondStep; }
  QWidget* instructions() const { return _instructions; }
  ActivityIndicator* probingIndicator() const { return _probingIndicator; }

  // The installation guide's address.
  static QString guideUrl();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void buildFirstStep();
  void buildSecondStep();

  std::function<void()> _onSetupDone;
  std::function<void()> _onBack;

  int _step = 0;
  bool _isFfmpegValid = false;
  bool _isMagickValid = false;
  QString _ffmpegInput;
  QString _magickInput;
  bool _isProbing = true;
  bool _composited = false;

  QWidget* _firstStep = nullptr;
  QWidget* _secondStep = nullptr;
  QWidget* _instructions = nullptr;
  ActivityIndicator* _probingIndicator = nullptr;
  MyBackButton* _firstStepBack = nullptr;
  MyBackButton* _secondStepBack = nullptr;
  ShellButton* _finalStepButton = nullptr;
  ShellButton* _doneButton = nullptr;
  EnterPathTextField* _ffmpegRow = nullptr;
  EnterPathTextField* _magickRow = nullptr;
};
