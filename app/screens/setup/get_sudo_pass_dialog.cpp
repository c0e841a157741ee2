/*
 * Builds a small password form and passes the typed text to a callback. Enter in the field and the
 * Done button both lead to submit(), which uses Done's enabled state as its lock: the first call
 * disables the button, empties the field and hands the text on. Cancel takes the other way out,
 * clearing the field before it reports and closes. The message line is independent of both and
 * takes no part in the locking.
 */
#include "screens/setup/get_sudo_pass_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "screens/home/shell_button.h"
#include "widgets/accent_line_edit.h"
#include "widgets/dialog_box.h"
#include "widgets/outlined_box.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kPasswordMessageRed = 0xFFF44336;

// The password field's own look: bullets for the hidden characters, and no cursor of the
// toolkit's (the field paints its accent cursor itself).
class PasswordFieldStyle : public QProxyStyle {
 public:
  // The proxy owns the Fusion style it is given. Naming a base style keeps the field's drawing
  // independent of the desktop's own style, apart from the two overrides below.
  PasswordFieldStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

GetSudoPassDialog::GetSudoPassDialog(Submit onSubmit, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), _onSubmit(std::move(onSubmit)), _onCancel(std::move(onCancel)) {
  setObjectName(QStringLiteral("getSudoPassDialog"));
  setFixedSize(kSize);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  auto* title = new TextLabel(QStringLiteral("Enter Password"), TextStyle{20, 700, 0, {}},
                              [](const Fh& set) { return set.text; });
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(10);
  auto* text = new TextLabel(QStringLiteral("Enter your device's login password to continue."),
                             TextStyle{14, 400, 0, {}}, [](const Fh& set) { return set.text; });
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch(1);

  auto* box = new OutlinedBox;
  box->setFixedHeight(36);
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(10, 0, 10, 0);
  _field = new AccentLineEdit;
  auto* style = new PasswordFieldStyle;
  // QWidget::setStyle() does not take ownership, so the field is made the parent and the style is
  // deleted along with it.
  style->setParent(_field);
  _field->setStyle(style);
  _field->setEchoMode(QLineEdit::Password);
  _field->setAlignment(Qt::AlignCenter);
  _field->setPlaceholderText(QStringLiteral("Password"));
  _field->setFont(TextStyle{14, 400, 0, {}}.font());
  // No input method: it could keep what is typed.
  _field->setAttribute(Qt::WA_InputMethodEnabled, false);
  _field->setContextMenuPolicy(Qt::NoContextMenu);
  boxRow->addWidget(_field);
  // Enter reaches submit() even while Done is disabled, which is why submit() checks the button
  // itself.
  connect(_field, &QLineEdit::returnPressed, this, &GetSudoPassDialog::submit);
  column->addWidget(box);
  column->addSpacing(6);
  _message = new TextLabel(QString(), TextStyle{12, 500, 0, {}},
                           [](const Fh&) { return QColor::fromRgba(kPasswordMessageRed); });
  _message->setObjectName(QStringLiteral("passwordMessage"));
  _message->setAlignment(Qt::AlignCenter);
  // Hidden, the label takes no room in the column; setMessage() shows it once there is text.
  _message->hide();
  column->addWidget(_message);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(10);
  ShellButton::Look cancelLook = ShellButton::outlinedLook();
  // The field is emptied first, so the typed text is already gone from it when the callback runs
  // and the dialog closes.
  _cancel = new ShellButton(QStringLiteral("Cancel"), [this] {
    _field->clear();
    if (_onCancel) _onCancel();
    closeDialog(this);
  }, cancelLook);
  _done = new ShellButton(QStringLiteral("Done"), [this] { submit(); });
  // Two equal buttons side by side.
  for (ShellButton* button : {_cancel, _done}) {
    // Equal stretch splits the row evenly: 300 wide less two margins of 20 and the gap of 10
    // leaves 250, so 125 for each button.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(button, 1);
  }
  column->addLayout(buttons);
}

void GetSudoPassDialog::setMessage(const QString& message) {
  _message->setLabel(message);
  _message->setVisible(!message.isEmpty());
}

void GetSudoPassDialog::submit() {
  // A second Enter or click ends here. Nothing in this class enables Done again, so another round
  // needs the owner to do it through doneButton().
  if (!_done->isEnabled()) return;
  _done->setEnabled(false);
  QString text = _field->text();
  // The field lets go of its copy, so `text` is the only one and can be zeroed by the receiver.
  _field->clear();
  // The text goes by reference, so what the receiver does to it happens to this local string. With
  // no receiver, the overwriting is done here instead.
  if (_onSubmit) {
    _onSubmit(text);
  } else {
    text.fill(QChar(0));
  }
}
