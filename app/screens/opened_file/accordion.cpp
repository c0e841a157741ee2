/*
 * Builds the expandable tool row from two small clickable widgets, a title line and a start
 * button, and a body that is hidden while the row is closed. Clicks on the title go through
 * toggle() to sync(), which brings the chevron, panel and body in line with the open flag. The
 * panel lives only while the row is open: opening asks the builder for one, closing discards it.
 */
#include "screens/opened_file/accordion.h"

#include <cmath>
#include <utility>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/icon_view.h"
#include "widgets/small_heading.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace {

// Shared by sizeHint() and paintEvent(), so the button is measured with the font it is painted in.
TextStyle startStyle() { return TextStyle{14, 500, 0, std::nullopt}; }

// The row's "Start": white text on the accent, corner radius 6.
class StartButton : public QWidget {
 public:
  StartButton(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("startButton"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(startStyle().font());
    // Padding is 16 on the left and right and 6 above and below. Rounding up keeps a fractional
    // text width from being cut: 31.2 + 32 = 63.2 gives 64.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label()) + 2 * 16)),
                 static_cast<int>(std::ceil(startStyle().lineHeight() + 2 * 6)));
  }

  static QString label() { return QStringLiteral("Start"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(SquircleBorder::getPath(RRect{QRectF(rect()), BorderRadius::circular(6)}),
               QColor::fromRgba(kAccentColor));
    p.setFont(startStyle().font());
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, label());
  }
  void mousePressEvent(QMouseEvent* event) override { _pressed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click needs the left button pressed and released inside the button; dragging out before
    // letting go cancels it.
    const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (click && _onTap) {
      // The tap may end up destroying this widget and its member, so a local copy of the function
      // is what runs, and no member is touched afterwards.
      const auto onTap = _onTap;
      onTap();
    }
  }

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

// The title line: the whole width takes the click that opens or closes the row.
class TitleLine : public QWidget {
 public:
  TitleLine(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("accordionTitle"));
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { _pressed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    if (click && _onTap) {
      // Runs from a copy for the same reason as the start button: the callback may take this line
      // down with it.
      const auto onTap = _onTap;
      onTap();
    }
  }

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

}  // namespace

Accordion::Accordion(QString title, ChildBuilder child, Icon icon, std::function<void()> onStart, QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _childBuilder(std::move(child)),
      _icon(icon),
      _onStart(std::move(onStart)) {
  setObjectName(QStringLiteral("accordion"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 1);  // the line under the row
  column->setSpacing(0);

  _titleLine = new TitleLine([this] { toggle(); });
  auto* line = new QHBoxLayout(_titleLine);
  line->setContentsMargins(0, 12, 0, 12);
  line->setSpacing(10);
  line->addWidget(new IconView(_icon, 20, [](const Fh& set) { return set.text; }));
  auto* heading = new SmallHeading(_title, {}, 16);
  heading->setObjectName(QStringLiteral("accordionHeading"));
  line->addWidget(heading);
  line->addStretch(1);
  _chevron = new IconView(StockIcon::keyboardArrowDown, 20, [](const Fh& set) { return set.secondaryText; });
  line->addWidget(_chevron);
  column->addWidget(_titleLine);

  _body = new QWidget;
  _body->setObjectName(QStringLiteral("accordionBody"));
  _bodyLayout = new QVBoxLayout(_body);
  _bodyLayout->setContentsMargins(0, 0, 0, 12);
  _bodyLayout->setSpacing(12);
  auto* startRow = new QHBoxLayout;
  startRow->setContentsMargins(0, 0, 0, 0);
  startRow->addStretch(1);
  // The button goes through start() instead of holding the callback itself, so a click and a call
  // from code take the same path.
  _startButton = new StartButton([this] { start(); });
  startRow->addWidget(_startButton);
  _bodyLayout->addLayout(startRow);
  column->addWidget(_body);
  // The row starts closed, so this first pass hides the body and builds no panel.
  sync();
}

void Accordion::toggle() {
  _isOpen = !_isOpen;
  sync();
}

void Accordion::start() {
  if (_onStart) {
    const auto onStart = _onStart;
    onStart();
  }
}

void Accordion::rebuildChild() {
  // A closed row has no panel to replace; the next opening builds a fresh one anyway.
  if (!_isOpen) return;
  // The old panel may hold the control whose edit led here: it goes once that event is over.
  if (_child) {
    // Deletion waits for the event loop, so the old panel is hidden at once; otherwise it would
    // share the body with its replacement until then.
    _child->hide();
    _child->deleteLater();
    _child = nullptr;
  }
  if (_childBuilder) {
    _child = _childBuilder();
    // Index 0 puts the panel above the "Start" row, which was added first. A builder may return
    // null, and the open row then shows just "Start".
    if (_child) _bodyLayout->insertWidget(0, _child);
  }
}

// Applies _isOpen to everything visible. Call it after each change of the flag; opening always
// makes a new panel, so state kept only in the old widget is lost.
void Accordion::sync() {
  _chevron->setIcon(_isOpen ? StockIcon::keyboardArrowUp : StockIcon::keyboardArrowDown);
  if (_isOpen) {
    rebuildChild();
  } else if (_child) {
    _child->hide();
    _child->deleteLater();
    _child = nullptr;
  }
  _body->setVisible(_isOpen);
  updateGeometry();
}

void Accordion::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills the lowest pixel row, which the column's bottom margin of 1 keeps free of child widgets
  // that would cover it.
  p.fillRect(QRect(0, height() - 1, width(), 1), ThemeProvider::of(this).border);
}
