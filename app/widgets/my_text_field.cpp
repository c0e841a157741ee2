/*
 * Wraps a line editor in a painted box and reports its text through a callback on Enter and on
 * loss of focus. The editor holds the text being typed, while _value holds what the owner last
 * supplied and changes in setValue alone, not on a commit. An event filter on the editor drives
 * both the repainting of the box and the commit on leaving.
 */
#include "widgets/my_text_field.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/accent_line_edit.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

MyTextField::MyTextField(const QString& value, std::function<void(const QString&)> onChanged,
                         std::optional<Qt::Alignment> textAlign, QWidget* parent)
    : QWidget(parent), _value(value), _hint(value), _onChanged(std::move(onChanged)), _editor(new AccentLineEdit(this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->addWidget(_editor);
  _editor->setFont(TextStyle{12, 400, 0.6, std::nullopt}.font());
  _editor->setAlignment(textAlign.value_or(Qt::AlignHCenter) | Qt::AlignVCenter);
  _editor->setText(value);
  _editor->setPlaceholderText(_hint);
  _editor->setSelectAllOnClick(true);
  _editor->installEventFilter(this);
  setFocusProxy(_editor);
  connect(_editor, &QLineEdit::returnPressed, this, &MyTextField::commitOnEnter);
  applyColors();
}

QString MyTextField::text() const { return _editor->text(); }

void MyTextField::setValue(const QString& value) {
  if (value == _value) return;
  _value = value;
  _hint = value;
  _editor->setPlaceholderText(_hint);
  _editor->setText(value);
}

QSize MyTextField::sizeHint() const { return QSize(200, 30); }

void MyTextField::commitOnEnter() {
  // The text goes out as it stands, even blank. If the focus leaves afterwards it goes out again,
  // so the callback has to cope with repeats.
  if (_onChanged) _onChanged(_editor->text());
}

void MyTextField::commitOnFocusLoss() {
  // The fallback is the owner's value, not the text last committed with Enter.
  if (_editor->text().trimmed().isEmpty()) _editor->setText(_value);
  if (_onChanged) _onChanged(_editor->text());
}

bool MyTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _editor) {
    // The box is painted by this widget from the editor's focus state, so the editor's own repaint
    // would not refresh it.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    // Not when the focus goes because the window closes (hidden, or torn down, which hides it
    // first, with the focus still here): the page a commit rebuilds is going away with it.
    if (event->type() == QEvent::FocusOut &&
        !(static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason && window()->isHidden())) {
      // Switching to another window while this one stays open also commits.
      commitOnFocusLoss();
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool MyTextField::event(QEvent* event) {
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::ParentChange) {
    applyColors();
  }
  return QWidget::event(event);
}

void MyTextField::applyColors() { _editor->applyFieldColors(ThemeProvider::of(this)); }

void MyTextField::paintEvent(QPaintEvent*) { AccentLineEdit::paintFieldBox(this, _editor->hasFocus(), 8); }
