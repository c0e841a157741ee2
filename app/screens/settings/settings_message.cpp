/*
 * Builds the small message card and shows it as a dialog. showSettingsMessage() hands a new card
 * to the dialog frame and awaits its closing, which the "Ok" button brings about through
 * closeDialog(); the frame's result is dropped, since there is nothing to choose.
 */
#include "screens/settings/settings_message.h"

#include <QPointer>
#include <QVBoxLayout>

#include "screens/home/shell_button.h"
#include "widgets/dialog_box.h"
#include "widgets/icon_view.h"
#include "widgets/text_label.h"

SettingsMessage::SettingsMessage(const QString& message, Icon icon, QWidget* parent)
    : QWidget(parent), _message(message) {
  setObjectName(QStringLiteral("settingsMessage"));
  setFixedSize(200, 160);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(new IconView(icon, 30, [](const Fh& set) { return set.text; }), 0, Qt::AlignHCenter);
  column->addSpacing(10);
  auto* text = new TextLabel(message, TextStyle{16, 700, -0.5, std::nullopt}, [](const Fh& set) { return set.text; });
  text->setObjectName(QStringLiteral("settingsMessageText"));
  // The fixed card leaves 200 - 2 * 16 = 168 for the text, so longer messages must wrap.
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  column->addSpacing(12);
  ShellButton::Look look = ShellButton::accentLook();
  look.radius = 10;
  auto* ok = new ShellButton(
      QStringLiteral("Ok"), [this] { closeDialog(this); }, look);
  ok->setObjectName(QStringLiteral("settingsMessageOk"));
  column->addWidget(ok, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

QCoro::Task<void> showSettingsMessage(QString message, QWidget* context, Icon icon) {
  // Without a widget to show over, the task completes at once and no card is made.
  if (!context) co_return;
  // The alert frame closes on a click outside the card, as this card should.
  QCoro::Task<std::optional<bool>> shown = showDialogBoxL(context, new SettingsMessage(message, icon));
  co_await std::move(shown);
}
