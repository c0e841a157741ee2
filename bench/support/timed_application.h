#pragma once

#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

// A QApplication that times the delivery of every event on the UI thread and keeps those that
// took longer than a limit: what a stall of the event loop was made of. Nested deliveries (an
// event handled while another one is) are kept too, with their depth, so the innermost long one
// names the work.
class TimedApplication : public QApplication {
 public:
  struct SlowEvent {
    double atMs = 0;  // when the delivery ended, on the clock started by startRecording()
    double tookMs = 0;
    int depth = 0;
    QString what;  // "<event type> to <receiver class>[ '<object name>']"
  };

  TimedApplication(int& argc, char** argv);

  void startRecording(double limitMs = 16.0);
  void stopRecording() { _recording = false; }
  const std::vector<SlowEvent>& slowEvents() const { return _slow; }
  // The longest outermost delivery since startRecording(): the most the UI thread's own work held
  // the loop at once. Unlike a stall it leaves out time the thread waited for a core.
  double longestDeliveryMs() const { return _longestMs; }
  // The slow deliveries that ended within `windowMs` before `endMs`, deepest first.
  QStringList slowEventsBefore(double endMs, double windowMs) const;

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  bool _recording = false;
  double _limitMs = 16.0;
  double _longestMs = 0;
  int _depth = 0;
  QElapsedTimer _clock;
  std::vector<SlowEvent> _slow;
};
