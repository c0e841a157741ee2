/*
 * Shapes what the user types in a line edit into a time and hands it to an owner through
 * callbacks. A user edit reaches onEdited, where formatEdit compares it with the snapshot in _last
 * and _lastSelectionCollapsed, and the result is written back. rememberState then renews the
 * snapshot for the next edit. Enter and focus loss commit the text, after which a timer puts
 * _ownerValue back.
 */
#include "widgets/duration_text_field.h"

#include <algorithm>

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "providers/theme_provider.h"
#include "widgets/accent_line_edit.h"
#include "widgets/text_style.h"

namespace {

constexpr double kDurationRadius = 8;

}  // namespace

DurationTextField::DurationTextField(const QString& value, std::function<void(const QString&)> onChanged,
                                     std::function<void(bool)> onFocusChange, QWidget* parent)
    : QWidget(parent), _ownerValue(value), _onChanged(std::move(onChanged)),
      _onFocusChange(std::move(onFocusChange)), _editor(new AccentLineEdit(this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->addWidget(_editor);
  _editor->setFont(TextStyle{12, 400, 0.6, std::nullopt}.font());
  _editor->setAlignment(Qt::AlignCenter);
  _editor->setPlaceholderText(QStringLiteral("00"));
  _editor->setText(value);
  _editor->installEventFilter(this);
  setFocusProxy(_editor);
  rememberState();
  connect(_editor, &QLineEdit::textEdited, this, &DurationTextField::onEdited);
  // formatEdit needs the text, cursor and selection from before an edit, and these also change
  // without typing, so each signal renews the snapshot.
  connect(_editor, &QLineEdit::cursorPositionChanged, this, [this] { rememberState(); });
  connect(_editor, &QLineEdit::selectionChanged, this, [this] { rememberState(); });
  connect(_editor, &QLineEdit::textChanged, this, [this] { rememberState(); });
  connect(_editor, &QLineEdit::returnPressed, this, [this] {
    commit();
    restoreOwnerValueLater();
  });
  applyColors();
}

QString DurationTextField::text() const { return _editor->text(); }

void DurationTextField::setValue(const QString& value) {
  // Compared with the last owner value, not with the shown text: repeating the same value does not
  // disturb an entry being typed.
  if (value == _ownerValue) return;
  _ownerValue = value;
  _editor->setText(value);
}

namespace {

bool isTimeDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int timeDigitsIn(QStringView text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), isTimeDigit));
}

// One digit typed inside a time whose pairs are all complete ("00:04") takes the place of the
// digit after it, as on a clock's face: inserting would shift every later digit into another unit.
QString overwriteNextDigit(const DurationInputFormatter::EditValue& oldValue, bool oldSelectionCollapsed,
                           const DurationInputFormatter::EditValue& newValue) {
  const QString& text = newValue.text;
  const int at = newValue.cursor;
  // Only a single inserted character qualifies; deletions, longer pastes and replaced selections
  // go on unchanged.
  if (!oldSelectionCollapsed || text.size() != oldValue.text.size() + 1 || at < 1 || at > text.size()) return text;
  if (!isTimeDigit(text.at(at - 1)) || text.left(at - 1) != oldValue.text.left(at - 1) ||
      text.mid(at) != oldValue.text.mid(at - 1)) {
    return text;
  }
  const int oldDigits = timeDigitsIn(oldValue.text);
  // An odd count means a pair is still being filled, as in "01:3", so the new digit is inserted to
  // complete it.
  if (oldDigits == 0 || oldDigits % 2 != 0) return text;
  // Typing 1 at the start of "00:04" gives "100:04" with the cursor at 1; the digit at index 1
  // goes and "10:04" remains. Colons are stepped over.
  for (int i = at; i < text.size(); ++i) {
    if (isTimeDigit(text.at(i))) return QString(text).remove(i, 1);
  }
  return text;
}

}  // namespace

DurationInputFormatter::EditValue DurationTextField::formatEdit(const DurationInputFormatter::EditValue& oldValue,
                                                                bool oldSelectionCollapsed,
                                                                const DurationInputFormatter::EditValue& newValue) {
  const QString typed = overwriteNextDigit(oldValue, oldSelectionCollapsed, newValue);
  // The cursor stays after the digit it followed: a digit typed after a deletion lands there.
  const int digitsBefore = timeDigitsIn(QStringView(typed).left(std::clamp(newValue.cursor, 0, int(typed.size()))));
  // The digit taken out lay at or after the cursor, so newValue.cursor still fits the shortened
  // text.
  DurationInputFormatter::EditValue value = DurationInputFormatter().formatEditUpdate(oldValue, {typed, newValue.cursor});
  // Only digits and ":" pass.
  QString kept;
  for (const QChar c : value.text) {
    if (c == QLatin1Char(':') || isTimeDigit(c)) kept += c;
  }
  value.text = kept;
  if (value.text.size() > kMaxLength) {
    // Cutting here would let the new characters push out the last digits, so the whole edit is
    // dropped, cursor included.
    if (oldValue.text.size() == kMaxLength && oldSelectionCollapsed) return oldValue;
    value.text.truncate(kMaxLength);
  }
  // Counting digits instead of characters keeps the place when colons move: with three digits
  // before it, the cursor in "00:14" stops at 4, just after the 1.
  int cursor = 0;
  for (int seen = 0; cursor < value.text.size() && seen < digitsBefore; ++cursor) {
    if (isTimeDigit(value.text.at(cursor))) ++seen;
  }
  value.cursor = cursor;
  return value;
}

void DurationTextField::onEdited(const QString& text) {
  if (_formatting) return;
  const DurationInputFormatter::EditValue edited{text, _editor->cursorPosition()};
  const DurationInputFormatter::EditValue shaped = formatEdit(_last, _lastSelectionCollapsed, edited);
  if (shaped.text != text || shaped.cursor != edited.cursor) {
    // setText moves the cursor to the end and emits change signals; the flag keeps rememberState
    // from storing that passing state.
    _formatting = true;
    _editor->setText(shaped.text);
    _editor->setCursorPosition(shaped.cursor);
    _formatting = false;
  }
  rememberState();
}

void DurationTextField::rememberState() {
  if (_formatting) return;
  _last = {_editor->text(), _editor->cursorPosition()};
  _lastSelectionCollapsed = !_editor->hasSelectedText();
}

void DurationTextField::commit() {
  if (_onChanged) _onChanged(_editor->text());
}

void DurationTextField::restoreOwnerValueLater() {
  // _ownerValue is read when the timer fires, so a value the owner sets in answer to the commit is
  // the one shown. The timer ends with this widget.
  QTimer::singleShot(kRestoreDelayMs, this, [this] { _editor->setText(_ownerValue); });
}

bool DurationTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const bool focused = event->type() == QEvent::FocusIn;
    applyColors();
    update();
    // The window or a popup taking the keyboard for a while is not the user leaving the field.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
      return QWidget::eventFilter(watched, event);
    }
    if (!focused) {
      // On focus loss a blank field commits the owner's own value; Enter commits the blank text as
      // it is.
      if (_editor->text().trimmed().isEmpty()) _editor->setText(_ownerValue);
      commit();
      restoreOwnerValueLater();
    }
    // Comes after the commit, so the owner already has the text when it hears that the focus left.
    if (_onFocusChange) _onFocusChange(focused);
  }
  return QWidget::eventFilter(watched, event);
}

bool DurationTextField::event(QEvent* event) {
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::ParentChange) {
    applyColors();
  }
  return QWidget::event(event);
}

void DurationTextField::applyColors() {
  const Fh& set = ThemeProvider::of(this);
  const QColor color = _editor->hasFocus() ? set.text : set.secondaryText;
  QPalette p = _editor->palette();
  p.setColor(QPalette::Text, color);
  p.setColor(QPalette::HighlightedText, color);
  p.setColor(QPalette::PlaceholderText, set.secondaryText);
  _editor->setPalette(p);
}

QSize DurationTextField::sizeHint() const { return QSize(80, 30); }

void DurationTextField::paintEvent(QPaintEvent*) {
  if (!_editor->hasFocus()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double width = 1.5;
  // A pen is centred on its path, so the rectangle shrinks by half the width, 0.75 a side, to keep
  // the stroke inside the widget. The radius shrinks equally, to 7.25, which leaves the outer edge
  // at 8.
  const QRectF line = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.setPen(QPen(QColor::fromRgba(kAccentColor), width));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(line, kDurationRadius - width / 2, kDurationRadius - width / 2);
}
