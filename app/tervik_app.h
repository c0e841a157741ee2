#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppThemeProvider;
class TaskProvider;
class ThemeProvider;

// The root view: the colour-set holder above everything and, below it, on every rebuild, the
// first-start setup unless "didSetup" is true, otherwise the home window inside the holder of
// the one TaskProvider. A notification of the colour-set holder rebuilds it too; the home
// window (and its TaskProvider) is kept while "didSetup" stays true.
class TervikApp : public QWidget {
  Q_OBJECT

 public:
  explicit TervikApp(QWidget* parent = nullptr);
  ~TervikApp() override;

  AppThemeProvider* appThemeProvider() const { return _appThemeProvider; }
  ThemeProvider* themeProvider() const { return _themeProvider; }

  // The home choice, read again from the settings.
  void rebuild();

  bool isShowingSetup() const { return _setup != nullptr; }
  bool isShowingHome() const { return _home != nullptr; }
  // The view below the colour-set holder.
  QWidget* currentView() const;
  // The state holder of the home window; null while the setup shows.
  TaskProvider* taskProvider() const;

  // The root view of `context`'s window, or null.
  static TervikApp* of(const QWidget* context);
  // Back to the setup: removes "didSetup", "useLocalFfmpeg" and "useLocalMagick" (each awaited,
  // in that order), then makes the colour-set holder notify, which rebuilds the root view.
  static QCoro::Task<void> setupAgain(QWidget* context);

 private:
  void showSetup();
  void showHome();
  QCoro::Task<void> _completeSetup();

  AppThemeProvider* _appThemeProvider;
  ThemeProvider* _themeProvider;
  QPointer<QWidget> _setup;
  QPointer<QWidget> _home;
};

// The start-up sequence of the entry function, in order: the window's options (then showing it
// without waiting), the settings store and database, the tool runner when a tool path is stored,
// the translucent window effect, and the error catcher, which builds the root view into
// `rootView`. A failure before the root view ends the start with one clear message.
QCoro::Task<void> tervikMain(QWidget* rootView);

// What a failed start does: by default a message box and the end of the program with code 1.
void setStartFailureHandler(std::function<void(const QString& message)> handler);
