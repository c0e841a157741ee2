#pragma once

#include <QObject>
#include <QStringList>

// The application's delegate: the host subclasses it and the engine calls it on the UI thread.
// Qt stands in for the platform events: the application becoming active (applicationStateChanged),
// last-window-closed, and open-documents requests (QFileOpenEvent, plus paths handed in by the host).
class EngineAppDelegate : public QObject {
  Q_OBJECT

 public:
  explicit EngineAppDelegate(QObject* parent = nullptr);
  ~EngineAppDelegate() override;

  // Becomes the delegate of the running QApplication.
  void install();

  virtual bool applicationShouldTerminateAfterLastWindowClosed();
  virtual void applicationDidBecomeActive();
  // Documents to open, as file-system paths.
  virtual void applicationOpenFiles(const QStringList& paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
