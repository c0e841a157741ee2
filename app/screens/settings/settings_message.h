#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "widgets/icons.h"

// The settings page's small message card (200 by 160): an icon (a check unless told), `message`
// in bold and an "Ok" button that closes it.
class SettingsMessage : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsMessage(const QString& message, Icon icon = Icon::code(58119), QWidget* parent = nullptr);

  const QString& message() const { return _message; }

 private:
  QString _message;
};

// Shows `message` in its card over `context`'s window; a click outside the card closes it too.
// Completes when the card has closed.
QCoro::Task<void> showSettingsMessage(QString message, QWidget* context, Icon icon = Icon::code(58119));
