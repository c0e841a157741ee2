/*
 * Builds the alert's column of title, wrapped message and button, and ties the button to a
 * coroutine that runs the setup again and then closes the dialog. Nobody awaits that coroutine, so
 * it reaches the alert only through a QPointer, which turns null if the alert is deleted
 * meanwhile.
 */
#include "screens/home/path_alert.h"

#include <QPointer>
#include <QVBoxLayout>

#include "screens/app_shell.h"
#include "screens/home/shell_button.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dialog_box.h"
#include "widgets/text_label.h"

namespace {

// The pointer is taken by value so that the coroutine keeps its own copy while suspended, even if
// the button and its callback are gone.
QCoro::Task<void> insertPathsAgain(QPointer<PathAlert> alert) {
  QCoro::Task<void> resetup = AppShell::setupAgain(alert);
  co_await resetup;
  if (alert) closeDialog(alert);
}

}  // namespace

PathAlert::PathAlert(const QString& message, QWidget* parent) : QWidget(parent), _message(message) {
  setObjectName(QStringLiteral("pathAlert"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  auto* title = new TextLabel(QStringLiteral("Attention required!"), TextStyle{18, 700, 0, std::nullopt},
                              [](const Fh& set) { return set.text; });
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* text = new TextLabel(message, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setFixedWidth(240);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  QPointer<PathAlert> self(this);
  _button = new ShellButton(QStringLiteral("Insert paths again"), [self] { runUnawaited(insertPathsAgain(self)); });
  column->addWidget(_button, 0, Qt::AlignHCenter);
}
