// Loaded into the installed program by the install test (LD_PRELOAD), so that the program that
// runs is the installed one, libraries and all: once the setup screen's start view shows, it
// presses that view's first button, "Start Setup", with the mouse events a user's click makes.
// It links Qt only; the program's own libraries are the ones the program loads. The programs the
// setup starts inherit it and do nothing with it: they make no Qt application.

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* startSetupButton() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() != QLatin1String("startView") || !widget->isVisible()) continue;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
      if (qstrcmp(child->metaObject()->className(), "ShellButton") == 0 && child->isVisible()) return child;
    }
  }
  return nullptr;
}

void pollForStartSetup() {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    QWidget* button = startSetupButton();
    if (!button) return;
    poll->stop();
    poll->deleteLater();
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
    qWarning("start setup hook: pressed \"Start Setup\"");
  });
  poll->start();
}

// Runs while the application object is being made, before its thread can run timers: the poll
// starts once the event loop does.
void pressStartSetupOnceShown() { QTimer::singleShot(0, &pollForStartSetup); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(pressStartSetupOnceShown)
