/*
 * Wraps one event delivery in a catch-all, because Qt does not support exceptions passing through
 * its event loop. What is caught goes to the current thread's ErrorCatcher, by one of two ways
 * chosen from the event's type.
 */
#include "utils/error_catcher/catching_application.h"

#include <exception>

#include <QEvent>
#include <QMetaEnum>
#include <QObject>

#include "utils/error_catcher/error_catcher.h"

namespace {

bool isViewBuildingEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::Show:
      return true;
    default:
      return false;
  }
}

// An event type without a name in Qt's enum, such as a custom one, is given by its number. The
// receiver's name comes from its meta-object, so a class without Q_OBJECT shows up as its nearest
// base that has one.
QString describe(QObject* receiver, QEvent* event) {
  const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
  const char* typeName = types.valueToKey(event->type());
  const QString eventName = typeName ? QString::fromLatin1(typeName) : QString::number(event->type());
  const QString receiverName = receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                        : QStringLiteral("null");
  return QStringLiteral("while handling %1 for %2").arg(eventName, receiverName);
}

}  // namespace

bool CatchingApplication::notifyGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorCatcher& catcher = ErrorCatcher::instance();
    if (event && isViewBuildingEvent(event->type())) {
      // The second argument is the stack text; the exception's type name fills it, since a caught
      // C++ exception carries no stack.
      catcher._handleUiError(exceptionText(error), exceptionTypeName(error), QStringLiteral("widgets library"),
                             describe(receiver, event));
    } else {
      catcher.reportException(error);
    }
    return false;
  }
}
