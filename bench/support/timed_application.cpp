/*
 * Wraps Qt's event delivery with a clock and a nesting depth, and stores a description of each
 * delivery over the limit. startRecording() empties the earlier results and restarts the clock
 * that the stored times refer to; slowEventsBefore() then picks out the deliveries around a given
 * moment on that clock.
 */
#include "support/timed_application.h"

#include <algorithm>

#include <QEvent>
#include <QMetaEnum>
#include <QThread>

TimedApplication::TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TimedApplication::startRecording(double limitMs) {
  _limitMs = limitMs;
  _slow.clear();
  _longestMs = 0;
  _clock.start();
  _recording = true;
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
  // Qt also calls notify() on other threads that deliver events; these pass straight through, so
  // the depth and the list are touched by the application's thread alone.
  if (!_recording || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  const qint64 start = _clock.nsecsElapsed();
  // Type, class and name are read before delivery, since handling the event may destroy the
  // receiver.
  const QEvent::Type type = event->type();
  const QString receiverClass = QString::fromLatin1(receiver->metaObject()->className());
  const QString receiverName = receiver->objectName();
  ++_depth;
  const bool handled = QApplication::notify(receiver, event);
  --_depth;
  const double took = static_cast<double>(_clock.nsecsElapsed() - start) / 1e6;
  // A nested delivery's time is already inside its outer one, so only depth 0 counts.
  if (_depth == 0) _longestMs = std::max(_longestMs, took);
  if (took > _limitMs) {
    const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    QString what = QStringLiteral("%1 to %2").arg(typeName ? QString::fromLatin1(typeName) : QString::number(type),
                                                  receiverClass);
    if (!receiverName.isEmpty()) what += QStringLiteral(" '%1'").arg(receiverName);
    _slow.push_back(SlowEvent{static_cast<double>(_clock.nsecsElapsed()) / 1e6, took, _depth, what});
  }
  return handled;
}

QStringList TimedApplication::slowEventsBefore(double endMs, double windowMs) const {
  std::vector<SlowEvent> found;
  for (const SlowEvent& e : _slow) {
    // The end has 1 ms of slack: `endMs` 100 with `windowMs` 50 takes deliveries that ended from
    // 50 to 101 ms.
    if (e.atMs <= endMs + 1.0 && e.atMs >= endMs - windowMs) found.push_back(e);
  }
  std::sort(found.begin(), found.end(), [](const SlowEvent& a, const SlowEvent& b) { return a.depth > b.depth; });
  QStringList out;
  for (const SlowEvent& e : found) out << QStringLiteral("%1 (%2 ms, depth %3)").arg(e.what).arg(e.tookMs, 0, 'f', 1).arg(e.depth);
  return out;
}
