/*
 * Paints and measures the small custom widgets of an input tile and turns mouse events into taps.
 * The tappable ones share one scheme: a press records whether the left button went down, the
 * release is judged by isTap, and the stored callback then runs. Each sizeHint adds up the same
 * insets, icon and gap that paintEvent draws with, so the numbers in both must change together.
 * The file name has no taps; its height and its painting both come from linesFor.
 */
#include "widgets/input_tile_parts.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include "providers/theme_provider.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace {

TextStyle chipStyle() { return TextStyle{14, 400, -0.5, std::nullopt}; }
TextStyle clearStyle() { return TextStyle{10, 400, 0, std::nullopt}; }
TextStyle nameStyle() { return TextStyle{14, 400, 0, std::nullopt}; }

// A tap needs a left press that began on the widget and a left release inside it; dragging off
// before letting go cancels it.
bool isTap(bool pressed, QMouseEvent* event, const QWidget* widget) {
  return pressed && event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

}  // namespace

// ---- TileChip ----

TileChip::TileChip(Icon icon, QString label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _icon(icon), _label(std::move(label)), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TileChip::sizeHint() const {
  const double textWidth = QFontMetricsF(chipStyle().font()).horizontalAdvance(_label);
  const double height = std::max(16.0, chipStyle().lineHeight()) + 2 + 2;  // inset 1 and the outline
  // Outline and insets, icon and gap add 38 to the text: a label 25.3 wide gives 63.3, rounded up
  // to 64 so that the text is not cut.
  return QSize(static_cast<int>(std::ceil(7 + 16 + 6 + textWidth + 7 + 2)), static_cast<int>(std::ceil(height)));
}

void TileChip::paintEvent(QPaintEvent*) {
  const Fh& set = ThemeProvider::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  SquircleBorder(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                 BorderRadius::circular(6))
      .paint(p, box);
  // The icon starts at 8, which is the outline of 1 plus the inset of 7; the label follows at 8 +
  // 16 + 6 = 30.
  IconFont::paint(p, QRectF(8, (box.height() - 16) / 2, 16, 16), _icon, 16, set.secondaryText);
  p.setFont(chipStyle().font());
  p.setPen(set.secondaryText);
  p.drawText(QRectF(8 + 16 + 6, 0, box.width() - 30, box.height()), Qt::AlignLeft | Qt::AlignVCenter, _label);
}

void TileChip::click() {
  if (!_onTap) return;
  // The callback may destroy this chip and the stored function with it, so a copy on the stack is
  // what runs.
  const auto onTap = _onTap;
  onTap();
}

// Not passing the event to QWidget leaves it accepted, so a press on the chip does not also reach
// an OptionsStripRow around it.
void TileChip::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void TileChip::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = isTap(_pressed, event, this);
  // Reset before click(), because the callback may delete the widget and no member may be touched
  // after it.
  _pressed = false;
  if (tap) click();
}

// ---- ClearOptionsLink ----

ClearOptionsLink::ClearOptionsLink(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("This will clear changed options for this file"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ClearOptionsLink::text() { return QStringLiteral("clear Individual options").toUpper(); }

QSize ClearOptionsLink::sizeHint() const {
  const double textWidth = QFontMetricsF(clearStyle().font()).horizontalAdvance(text());
  const double height = std::max(16.0, clearStyle().lineHeight()) + 4 + 2;
  // Again 38 beside the text, here with the outline counted as 1 on each side.
  return QSize(static_cast<int>(std::ceil(1 + 7 + 16 + 6 + textWidth + 7 + 1)), static_cast<int>(std::ceil(height)));
}

void ClearOptionsLink::paintEvent(QPaintEvent*) {
  const Fh& set = ThemeProvider::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Moved in by half a pixel so that the 1-wide pen, which is centred on its path, stays inside
  // the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(set.border, 1));
  p.drawRoundedRect(box, 4, 4);
  IconFont::paint(p, QRectF(8, (height() - 16) / 2.0, 16, 16), StockIcon::closeOutlined, 16, set.secondaryText);
  p.setFont(clearStyle().font());
  p.setPen(set.secondaryText);
  p.drawText(QRectF(8 + 16 + 6, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void ClearOptionsLink::click() {
  if (!_onTap) return;
  const auto onTap = _onTap;
  onTap();
}

void ClearOptionsLink::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void ClearOptionsLink::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = isTap(_pressed, event, this);
  _pressed = false;
  if (tap) click();
}

// ---- FileNameText ----

FileNameText::FileNameText(QString text, QWidget* parent) : QWidget(parent), _text(std::move(text)) {
  setFont(nameStyle().font());
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Breaks the text by hand and stops after two lines. A name that fits gives one entry; a longer
// one gives the first wrapped line and then all the rest, shortened to the width.
QStringList FileNameText::linesFor(int width) const {
  const QFontMetricsF metrics(font());
  QTextLayout layout(_text, font());
  layout.setTextOption(QTextOption(Qt::AlignLeft));
  QTextOption option;
  // File names often have no spaces, so a break inside a word is allowed where no word boundary
  // fits.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The line's length is known only once it has a width, so this must come before the text is
    // read; the width is kept at 1 or more.
    line.setLineWidth(std::max(1, width));
    if (lines.size() == 1) {
      // The second line takes the rest of the text, cut with an ellipsis.
      lines << metrics.elidedText(_text.mid(line.textStart()), Qt::ElideRight, std::max(1, width));
      break;
    }
    lines << _text.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

QSize FileNameText::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(_text))), static_cast<int>(std::ceil(metrics.height())));
}

// The small minimum width lets a layout squeeze the name below its full length, which is when
// wrapping and the ellipsis come into play.
QSize FileNameText::minimumSizeHint() const { return QSize(20, sizeHint().height()); }

int FileNameText::heightForWidth(int width) const {
  const QFontMetricsF metrics(font());
  // Counts the same lines that paintEvent draws, at least one: with a font height of 16.5, two
  // lines need 33.
  const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
  return static_cast<int>(std::ceil(metrics.height() * lines));
}

void FileNameText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(ThemeProvider::of(this).text);
  const QFontMetricsF metrics(font());
  double y = 0;
  for (const QString& line : linesFor(width())) {
    // A wrapped line can still carry the space it was broken at, so the ends are trimmed for
    // drawing.
    p.drawText(QRectF(0, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line.trimmed());
    y += metrics.height();
  }
}

// ---- OptionsStripRow ----

OptionsStripRow::OptionsStripRow(std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), _onToggle(std::move(onToggle)) {}

void OptionsStripRow::toggle() {
  if (!_onToggle) return;
  const auto onToggle = _onToggle;
  onToggle();
}

void OptionsStripRow::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void OptionsStripRow::mouseReleaseEvent(QMouseEvent* event) {
  // Judged before _pressed is cleared, since isTap needs the state left by the press.
  const bool tap = isTap(_pressed, event, this);
  _pressed = false;
  if (tap) toggle();
}
