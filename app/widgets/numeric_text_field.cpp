#include "widgets/numeric_text_field.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QValidator>

#include "providers/theme_provider.h"
#include "widgets/accent_line_edit.h"
#include "widgets/text_style.h"

namespace {

constexpr double kNumberRadius = 8;
// The inset of the line edit on each side of the field.
constexpr int kNumberInset = 6;
// A mouse drag starts once the pointer has moved this far sideways.
constexpr double kDragSlop = 1;

bool isTransientFocusLoss(const QFocusEvent* event) {
  return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

int clampToInt(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::trunc(value));
}

// Refuses an edit that would leave a text the field does not take: the key does nothing and
// what was there stays. Spaces go first, so that a pasted " 800 ", "800\n" or "1 280" (a space
// or thin space between thousands) is the number it reads as.
class NumberEditValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override {
    const QString bare = NumericTextField::withoutSpaces(input);
    if (!NumericTextField::isAcceptedEdit(bare)) return Invalid;
    if (bare.size() != input.size()) {
      position = static_cast<int>(NumericTextField::withoutSpaces(input.left(position)).size());
      input = bare;
    }
    return Acceptable;
  }
};

}  // namespace

NumericTextField::NumericTextField(double value, std::function<void(int)> onChanged, const QString& hint,
                                   QWidget* parent)
    : QWidget(parent),
      _value(value),
      _builtWith(value),
      _onChanged(std::move(onChanged)),
      _editor(new AccentLineEdit(this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kNumberInset, 0, kNumberInset, 0);
  layout->addWidget(_editor);
  _editor->setFont(TextStyle{12, 400, 0.6, std::nullopt}.font());
  _editor->setAlignment(Qt::AlignCenter);
  _editor->setPlaceholderText(hint);
  _editor->setSelectAllOnClick(true);
  _editor->setText(wholeText(value));
  _editor->installEventFilter(this);
  setFocusProxy(_editor);
  _editor->setValidator(new NumberEditValidator(_editor));
  connect(_editor, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
  connect(_editor, &QLineEdit::returnPressed, this, [this] { leave(); });
  applyColors();
}

QString NumericTextField::text() const { return _editor->text(); }

QString NumericTextField::hint() const { return _editor->placeholderText(); }

void NumericTextField::setValue(double value) {
  // NaN compares unequal to everything, itself included.
  if (value == _builtWith) return;
  _builtWith = value;
  _value = value;
  // The owner's answer to a number being typed (brought to an even side, say) shows once the
  // field is left: the user's text stays under their fingers.
  if (_editor->hasFocus() && _editor->isModified()) return;
  _editor->setText(wholeText(value));
}

void NumericTextField::setRange(WholeRange range) {
  _range = range;
  fitBox();
}

void NumericTextField::setBoxSize(QSize box) {
  _box = box;
  fitBox();
}

int NumericTextField::leastWidth() const {
  if (!_range) return 0;
  const QString least = wholeText(_range->least);
  const QString most = wholeText(_range->most);
  return 2 * kNumberInset + std::max(_editor->widthToShow(least), _editor->widthToShow(most));
}

void NumericTextField::fitBox() {
  if (_box) {
    setFixedSize(std::max(_box->width(), leastWidth()), _box->height());
  } else {
    updateGeometry();
  }
}

QString NumericTextField::wholeText(double value) {
  if (!std::isfinite(value)) return QString();
  double whole = std::trunc(value);
  if (whole == 0) whole = 0;  // no "-0"
  return QString::number(whole, 'f', 0);
}

QString NumericTextField::withoutSpaces(const QString& text) {
  QString bare;
  bare.reserve(text.size());
  for (const QChar c : text) {
    if (!c.isSpace()) bare.append(c);
  }
  return bare;
}

bool NumericTextField::isAcceptedEdit(const QString& text) {
  // A leading minus is kept so that a negative number reaches the range and becomes its least.
  const QStringView digits = text.startsWith(QLatin1Char('-')) ? QStringView(text).mid(1) : QStringView(text);
  for (const QChar c : digits) {
    if (c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return false;
  }
  return true;
}

std::optional<int> NumericTextField::parseWhole(const QString& text, const std::optional<WholeRange>& range) {
  bool ok = false;
  // A number of any length reads: one past an int's reach lies beyond the range's edge.
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  const double whole = std::round(number);
  if (range) return whole <= range->least ? range->least : whole >= range->most ? range->most : int(whole);
  return clampToInt(whole);
}

void NumericTextField::report(int number) {
  if (number == _builtWith) return;
  _builtWith = number;
  if (_onChanged) _onChanged(number);
}

void NumericTextField::typed(const QString& text) {
  const std::optional<int> number = parseWhole(text, _range);
  if (!number) return;
  _value = *number;
  _lastTyped = *number;
  report(*number);
}

void NumericTextField::dragBy(double dx) {
  const double sum = _value + dx;
  _value = sum > 1 ? sum : 0;
  if (_range) _value = std::clamp(_value, double(_range->least), double(_range->most));
  _editor->setText(_value == 0 ? QStringLiteral("0.0") : wholeText(_value));
  report(clampToInt(_value));
}

void NumericTextField::leave() {
  // An emptied field stands for 0, brought into the range; any other text that reads as no number
  // for the number the field held. A number handed on as it was typed is not handed on again:
  // the field shows what the owner made of it.
  const QString text = _editor->text().trimmed().isEmpty() ? QStringLiteral("0") : _editor->text();
  const std::optional<int> number = parseWhole(text, _range);
  const bool handedOn = number && _lastTyped == number;
  _lastTyped.reset();
  if (number && !handedOn) {
    // A drag's fraction stays while the field shows its whole number.
    if (std::trunc(_value) != *number) _value = *number;
    report(*number);
  }
  const QString shown = wholeText(_value);
  if (_editor->text() != shown) _editor->setText(shown);
}

QSize NumericTextField::sizeHint() const { return QSize(std::max(80, leastWidth()), 30); }

QSize NumericTextField::minimumSizeHint() const {
  const QSize least = QWidget::minimumSizeHint();
  return QSize(std::max(least.width(), leastWidth()), least.height());
}

bool NumericTextField::pointerPressed(const QPointF& globalPos) {
  _pressed = true;
  _dragging = false;
  _pressPos = globalPos;
  _lastPos = globalPos;
  return false;
}

bool NumericTextField::pointerMoved(const QPointF& globalPos) {
  if (!_pressed) return false;
  if (!_dragging) {
    if (std::abs(globalPos.x() - _pressPos.x()) <= kDragSlop) return false;
    _dragging = true;
  }
  const double dx = globalPos.x() - _lastPos.x();
  _lastPos = globalPos;
  if (dx != 0) dragBy(dx);
  return true;
}

bool NumericTextField::pointerReleased() {
  const bool wasDragging = _dragging;
  _pressed = false;
  _dragging = false;
  return wasDragging;
}

void NumericTextField::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pointerPressed(event->globalPosition());
  QWidget::mousePressEvent(event);
}

void NumericTextField::mouseMoveEvent(QMouseEvent* event) {
  if (!pointerMoved(event->globalPosition())) QWidget::mouseMoveEvent(event);
}

void NumericTextField::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pointerReleased();
  QWidget::mouseReleaseEvent(event);
}

bool NumericTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _editor) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) pointerPressed(mouse->globalPosition());
        break;
      }
      case QEvent::MouseMove:
        // A drag changes the number; it must not also select text.
        if (pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition())) return true;
        break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && pointerReleased()) return true;
        break;
      case QEvent::FocusIn:
        update();
        break;
      case QEvent::FocusOut:
        update();
        // The window or a popup taking the keyboard for a while is not the user leaving the field.
        if (isTransientFocusLoss(static_cast<QFocusEvent*>(event))) break;
        leave();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool NumericTextField::event(QEvent* event) {
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::ParentChange) {
    applyColors();
  }
  return QWidget::event(event);
}

void NumericTextField::applyColors() { _editor->applyFieldColors(ThemeProvider::of(this)); }

void NumericTextField::paintEvent(QPaintEvent*) {
  AccentLineEdit::paintFieldBox(this, _editor->hasFocus(), kNumberRadius);
}
