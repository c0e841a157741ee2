/*
 * Shows the outputs entry in one of two forms. In the plain form a child SidebarItem draws itself
 * and takes the clicks; while tasks are queued and the outputs page is not selected, the child is
 * hidden and this widget paints a progress fill, the row and a count badge. rebuild() picks the
 * form from the provider's state and opens or closes the subscription to the statistics, and each
 * sample then goes through recompute() to a repaint.
 */
#include "screens/home/output_sidebar_item.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "screens/home/home_navigation.h"
#include "widgets/sidebar_item.h"
#include "widgets/text_style.h"

namespace {

const TextStyle kBadgeStyle{10, 500, 0, std::nullopt};

}  // namespace

OutputSidebarItem::OutputSidebarItem(QString title, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _selected(selected), _onTap(std::move(onTap)), _provider(TaskProviderBase::of(parent)) {
  // The label comes from HomeNavigation::kOutputsLabel in both forms.
  Q_UNUSED(title);
  setCursor(Qt::PointingHandCursor);
  // The extra height leaves room above the entry for the badge, which would otherwise be clipped
  // at the widget's edge.
  setFixedHeight(SidebarItem::kHeight + kBadgeOverhang);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _plain = new SidebarItem(HomeNavigation::kOutputsLabel, QString(), selected, HomeNavigation::outputsIcon(),
                           [this] {
                             if (_onTap) {
                               // The copy keeps the function alive for the whole call, even if the
                               // tap leads to this item being destroyed.
                               const std::function<void()> onTap = _onTap;
                               onTap();
                             }
                           },
                           20, this);
  if (_provider) _provider->connectView(this, [this] { rebuild(); });
  rebuild();
}

// Disconnecting an empty connection is harmless, so this also holds when no samples were
// subscribed to.
OutputSidebarItem::~OutputSidebarItem() { QObject::disconnect(_samples); }

void OutputSidebarItem::setSelected(bool selected) {
  _selected = selected;
  _plain->setSelected(selected);
  update();
}

// Counts the running task as a fraction of one finished task: 1 done, 50 percent and 4 queued give
// (1 + 0.5) / 4 * 100 = 37.5, rounded to 38. Without a percentage, or with nothing queued (which
// would divide by zero), the last value stays.
int OutputSidebarItem::progressOf(int doneCount, std::optional<double> percentage, int queuedCount, int lastShown) {
  if (!percentage || queuedCount == 0) return lastShown;
  return static_cast<int>(std::round((doneCount + *percentage / 100.0) / queuedCount * 100.0));
}

void OutputSidebarItem::rebuild() {
  const bool plain = !_provider || _provider->isDisposed() ||
                     _provider->selectedTool == QLatin1String("output") || _provider->queuedCount == 0;
  // Going back to the plain form drops all progress state, so the next run starts from 0 and not
  // from the old fill.
  if (plain) {
    _lastShown = 0;
    _showsProgress = false;
    QObject::disconnect(_samples);
    _samples = {};
    _lastPercentage.reset();
    _plain->show();
    update();
    return;
  }
  // Subscribes only on the change into the progress form. Later rebuilds keep the connection and
  // the last percentage; a second connect would deliver each sample twice.
  if (!_showsProgress) {
    // A new subscription: no sample has arrived for it yet.
    _showsProgress = true;
    _lastPercentage.reset();
    _samples = connect(_provider, &TaskProviderBase::statsStream, this, &OutputSidebarItem::onSample);
  }
  _plain->hide();
  // The counts may have changed without a new sample, so the value is worked out again here.
  recompute();
}

void OutputSidebarItem::onSample(const Statistics& sample) {
  _lastPercentage = sample.percentage;
  recompute();
}

void OutputSidebarItem::recompute() {
  if (!_provider) return;
  _lastShown = progressOf(_provider->doneCount, _lastPercentage, _provider->queuedCount, _lastShown);
  update();
}

QString OutputSidebarItem::badgeText() const {
  if (!_showsProgress || !_provider || _provider->queuedCount == 0) return QString();
  return QStringLiteral("%1 / %2").arg(_provider->doneCount).arg(_provider->queuedCount);
}

QRect OutputSidebarItem::entryRect() const { return QRect(0, kBadgeOverhang, width(), SidebarItem::kHeight); }

QSize OutputSidebarItem::sizeHint() const { return QSize(_plain->sizeHint().width(), SidebarItem::kHeight + kBadgeOverhang); }

// The child covers only the entry, below the strip kept for the badge.
void OutputSidebarItem::resizeEvent(QResizeEvent*) { _plain->setGeometry(entryRect()); }

void OutputSidebarItem::paintEvent(QPaintEvent*) {
  if (!_showsProgress) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box(entryRect());
  QPainterPath shape;
  shape.addRoundedRect(box, SidebarItem::kRadius, SidebarItem::kRadius);
  p.fillPath(shape, SidebarItem::hoverTint(set));
  // The fill has hard edges: no gradient at its end.
  const double share = std::clamp(_lastShown, 0, 100) / 100.0;
  if (share > 0) {
    // The clip keeps the fill inside the rounded corners. It must be undone before the badge is
    // drawn, because the badge reaches above the entry.
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(box.left(), box.top(), box.width() * share, box.height()),
               withOpacity(QColor::fromRgba(kProgressColor), 0.6));
    p.restore();
  }
  SidebarItem::paintRow(p, box, HomeNavigation::outputsIcon(), 20, HomeNavigation::kOutputsLabel,
                        QColor::fromRgba(kAccentColor), set.text);

  const QString badge = badgeText();
  if (badge.isEmpty()) return;
  p.setFont(kBadgeStyle.font());
  const QFontMetricsF metrics(p.font());
  // With a text height of 13.2 the badge is 14 + 2 = 16 high, so it starts 8 above the entry's top
  // edge. A text 28.3 wide gives 29 + 12 = 41, with 4 left free at the right.
  const double badgeHeight = std::ceil(metrics.height()) + 2;
  const double badgeWidth = std::ceil(metrics.horizontalAdvance(badge)) + 12;
  // Centred on the entry's top edge, near its right end: half of it stands above the entry.
  const QRectF badgeRect(box.right() - badgeWidth - 4, box.top() - badgeHeight / 2, badgeWidth, badgeHeight);
  QPainterPath pill;
  pill.addRoundedRect(badgeRect, 10, 10);
  p.fillPath(pill, QColor::fromRgba(kAccentColor));
  p.setPen(Qt::white);
  p.drawText(badgeRect, Qt::AlignCenter, badge);
}

// The hidden child gets no mouse events in the progress form, so the press and release are handled
// here.
void OutputSidebarItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  event->accept();
}

void OutputSidebarItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (click && _onTap) {
    const std::function<void()> onTap = _onTap;
    onTap();
  }
}
