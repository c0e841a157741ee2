#include "widgets/color_picker_panel.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "theme.h"
#include "utils/helpers.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker.h"
#include "widgets/my_text_field.h"

namespace {

constexpr double kColorPanelRadius = 5;
QRect colorPanelPlace(const QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The rest of a click whose press closed a panel: its moves and its release reach nothing, up
// to the release of the last button (or the next press, should that release never come).
class ClosingClickEater : public QObject {
 public:
  explicit ClosingClickEater(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
        return true;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) done();
        return true;
      case QEvent::MouseButtonPress:
        done();
        return false;
      default:
        return false;
    }
  }

 private:
  void done() {
    qApp->removeEventFilter(this);
    deleteLater();
  }
};

}  // namespace

ColorPanel::ColorPanel(QWidget* window, Params params)
    : QWidget(window), _params(std::move(params)), _lastColor(_params.start), _handedColor(_params.start) {
  setObjectName(QStringLiteral("colorPanel"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(kWidth, heightFor(_params.gap));
  const int inner = kWidth - 2 * kMargin;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(0);
  _picker = new ColorPicker(
      _params.start,
      [this](const QColor& color) {
        // The picker keeps its own hue: only the field follows a pick.
        _lastColor = color;
        _handedColor = color;
        _typedColor.reset();
        _hexField->setValue(colorToHex(color));
        if (_params.onChanged) _params.onChanged(color);
      },
      this);
  _picker->setFixedSize(inner, kPickerHeight);
  column->addWidget(_picker);
  column->addSpacing(_params.gap);
  _hexField = new MyTextField(
      _params.text, [this](const QString& text) { applyText(text); }, Qt::AlignHCenter, this);
  _hexField->setObjectName(QStringLiteral("colorPanelHexField"));
  // Only what can become a colour code is taken: an optional "#" and up to eight hex digits.
  _hexField->editor()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,8}")), _hexField));
  _hexField->setFixedSize(inner, kFieldHeight);
  column->addWidget(_hexField);
  column->addStretch();
  // After the field's own commit: Enter applies the text, then closes the panel.
  connect(_hexField->editor(), &QLineEdit::returnPressed, this, [this] { close(); });
  // A whole code is the colour as soon as it is typed, as a typed number is: the picker shows it
  // and it is handed on, so a panel closed by a click outside keeps it. A half-typed code is not.
  connect(_hexField->editor(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (const std::optional<QColor> typed = typedColor(text)) {
      _lastColor = *typed;
      _picker->setColor(*typed);
      if (*typed != _handedColor) {
        _handedColor = *typed;
        _typedColor = *typed;
        if (_params.onChanged) _params.onChanged(*typed);
      }
    }
  });
  if (_params.control) {
    _control = _params.control;
    _controlPlace = colorPanelPlace(_params.control);
    _controlClass = _params.control->metaObject();
  }
  qApp->installEventFilter(this);
}

ColorPanel::~ColorPanel() { qApp->removeEventFilter(this); }

ColorPanel* ColorPanel::open(QWidget* anchor, QPoint topLeft, Params params) {
  QWidget* window = anchor->window();
  if (ColorPanel* other = openIn(window)) other->close();
  auto* panel = new ColorPanel(window, std::move(params));
  panel->move(topLeft);
  panel->watchPage(anchor);
  panel->show();
  panel->raise();
  return panel;
}

ColorPanel* ColorPanel::openIn(const QWidget* window) {
  if (!window) return nullptr;
  for (QObject* child : window->children()) {
    auto* panel = qobject_cast<ColorPanel*>(child);
    if (panel && !panel->isClosed()) return panel;
  }
  return nullptr;
}

ColorPanel* ColorPanel::of(const QWidget* control) {
  ColorPanel* open = openIn(control->window());
  return open && open->isControl(control) ? open : nullptr;
}

ColorPanel* ColorPanel::toggle(QWidget* control, QPoint topLeft, Params params) {
  if (ColorPanel* open = of(control)) {
    open->close();
    return nullptr;
  }
  params.control = control;
  return ColorPanel::open(control, topLeft, std::move(params));
}

QPoint ColorPanel::besideSwatch(QPoint swatchTopLeft, int swatchWidth, QSize window, int liftHeight, QPoint shift) {
  int x = swatchTopLeft.x();
  int y = swatchTopLeft.y();
  if (window.width() - x < swatchWidth + 10) x -= swatchWidth;
  if (y + liftHeight > window.height()) y = window.height() - liftHeight;
  return QPoint(x, y) + shift;
}

QPoint ColorPanel::keptInside(QPoint topLeft, QSize size, QSize window, int margin) {
  const int x = std::clamp(topLeft.x(), margin, std::max(margin, window.width() - size.width() - margin));
  // Vertically only the top edge: the placement already lifted it off the bottom.
  return QPoint(x, std::max(0, topLeft.y()));
}

bool ColorPanel::isControl(const QWidget* widget) const {
  if (!widget) return false;
  if (_control) return widget == _control;
  // The control was rebuilt: the swatch now in its place stands for it.
  return _controlClass && widget->metaObject() == _controlClass && widget->window() == window() &&
         colorPanelPlace(widget) == _controlPlace;
}

void ColorPanel::showColor(const QColor& color) {
  _lastColor = color;
  _handedColor = color;
  _picker->setColor(color);
  _hexField->setValue(colorToHex(color));
  update();
}

std::optional<QColor> ColorPanel::typedColor(const QString& text) {
  // Six digits only: three are on the way to six, eight would read the first two as alpha.
  static const QRegularExpression whole(QStringLiteral("^\\s*#?[0-9a-fA-F]{6}\\s*$"));
  if (!whole.match(text).hasMatch()) return std::nullopt;
  return colorFromHex(text.trimmed());
}

void ColorPanel::applyText(const QString& text) {
  // A text left in the field when the panel closes another way is dropped.
  if (_closed) return;
  const std::optional<QColor> color = colorFromHex(text);
  if (!color) {
    // Not a colour code ("12345"): the last good colour shown stays, and the field shows it
    // again; a whole code typed before it is the one committed.
    _hexField->editor()->setText(colorToHex(_lastColor));
    _picker->setColor(_lastColor);
    if (_lastColor != _handedColor) {
      _handedColor = _lastColor;
      if (_params.onChanged) _params.onChanged(_lastColor);
    }
    return;
  }
  _lastColor = *color;
  showColor(*color);
  // A whole code handed on as it was typed: its commit hands on nothing more.
  const std::optional<QColor> typed = std::exchange(_typedColor, std::nullopt);
  if (typed == *color) return;
  _handedColor = *color;
  if (_params.onChanged) _params.onChanged(*color);
}

void ColorPanel::close() {
  if (_closed) return;
  _closed = true;
  qApp->removeEventFilter(this);
  for (const QPointer<QWidget>& part : _page) {
    if (part) part->removeEventFilter(this);
  }
  // The focus must not stay on a widget that is going away.
  QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) focus->clearFocus();
  hide();
  deleteLater();
  emit closed();
}

void ColorPanel::watchPage(QWidget* anchor) {
  // Every widget between the swatch and the window: a page change hides one of them.
  for (QWidget* w = anchor; w && !w->isWindow(); w = w->parentWidget()) {
    _page << w;
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, &ColorPanel::schedulePageCheck);
  }
}

void ColorPanel::schedulePageCheck() {
  if (_checkPending || _closed) return;
  // Looked at once things have settled: a rebuild deletes its old rows first.
  _checkPending = true;
  QTimer::singleShot(0, this, [this] { checkPage(); });
}

void ColorPanel::checkPage() {
  _checkPending = false;
  if (_closed) return;
  // Parts a rebuild deleted do not count; one still there and hidden means the page is gone.
  bool anyLeft = false;
  for (const QPointer<QWidget>& part : _page) {
    if (!part) continue;
    anyLeft = true;
    if (!part->isVisible()) {
      close();
      return;
    }
  }
  if (!anyLeft) close();
}

bool ColorPanel::eventFilter(QObject* watched, QEvent* event) {
  if (_closed) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Hide:
      if (_page.contains(qobject_cast<QWidget*>(watched))) schedulePageCheck();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // Seen first as it reaches the native window, before any widget takes it (or the focus
      // moves); a press sent to a widget directly comes here with that widget.
      if (!isVisible() || !(watched->isWidgetType() || watched->isWindowType())) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint global = mouse->globalPosition().toPoint();
      if (rect().contains(mapFromGlobal(global))) break;
      // The control's own press toggles the panel. Any other press only closes it: the click
      // does nothing else (a drop area under it opens no file picker).
      QWidget* top = window();
      QWidget* pressed = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
      if (QWidget* under = top->childAt(top->mapFromGlobal(global))) pressed = under;
      for (QWidget* w = pressed; w; w = w->parentWidget()) {
        if (isControl(w)) return QWidget::eventFilter(watched, event);
      }
      close();
      new ClosingClickEater(qApp);
      return true;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
        close();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void ColorPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.border);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kColorPanelRadius, kColorPanelRadius);
}
