/*
 * Turns the tool catalogue into three headed grids of clickable cards. AllToolsPage::itemsOf picks
 * and orders the entries for one heading, AllToolsGrid makes a card for each and places it by
 * hand, without a layout, and AllToolsCard paints itself. A click finds the task provider above
 * the card and goes through AllToolsPage::follow. The grid works out its cell size both when asked
 * for its height and when resized, and the two calculations have to stay the same.
 */
#include "screens/all_tools_page/all_tools_page.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "widgets/heading.h"
#include "widgets/text_style.h"

namespace {

const TextStyle kTitleStyle{16, 600, 0, std::nullopt};
const TextStyle kDescriptionStyle{13, 400, 0, std::nullopt};
constexpr double kPadding = 12;

}  // namespace

// ---- AllToolsCard ----

AllToolsCard::AllToolsCard(ToolItem item, QWidget* parent)
    : HoverArea(
          [this] {
            // Looked up at the click rather than at construction, when the card may not yet be in
            // its final place in the widget tree. Without a provider the click does nothing.
            TaskProviderBase* provider = TaskProviderBase::of(this);
            if (provider) AllToolsPage::follow(*provider, _item);
          },
          parent),
      _item(std::move(item)) {}

void AllToolsCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const bool hovered = isHovered();
  const QColor accent = QColor::fromRgba(kAccentColor);
  QPainterPath box;
  // Moved in by half a pixel so that the 1-wide outline, centred on the path, lies wholly inside
  // the widget instead of being cut at its edges.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  if (hovered) p.fillPath(box, accent);
  p.setPen(QPen(hovered ? accent : set.border, 1));
  p.drawPath(box);

  const double inner = width() - 2 * kPadding;
  double y = kPadding;
  IconFont::paint(p, QRectF(kPadding, y, 26, 26), _item.icon, 26,
                  hovered ? QColor(Qt::white) : withOpacity(set.secondaryText, 0.9));
  // Steps past the 26-high icon and a gap of 8, so the title starts at 12 + 26 + 8 = 46.
  y += 26 + 8;
  // Has to be set before the title is measured below, as the painter's font metrics follow its
  // current font.
  p.setFont(kTitleStyle.font());
  p.setPen(hovered ? QColor(Qt::white) : set.text);
  // A long title takes a second line rather than being cut.
  const QRectF titleBox = p.fontMetrics().boundingRect(QRectF(kPadding, y, inner, 1000).toRect(),
                                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, _item.title);
  p.drawText(QRectF(kPadding, y, inner, titleBox.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             _item.title);
  // The description starts below the measured title, so a title that wraps pushes it down: with a
  // title 20 high it starts at 46 + 20 + 4 = 70.
  y += titleBox.height() + 4;
  p.setFont(kDescriptionStyle.font());
  p.setPen(hovered ? QColor(Qt::white) : set.secondaryText);
  // The description gets the height that remains above the bottom padding.
  p.drawText(QRectF(kPadding, y, inner, height() - y - kPadding), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             _item.description);
}

// ---- AllToolsGrid ----

AllToolsGrid::AllToolsGrid(const QList<ToolItem>& items, QWidget* parent) : QWidget(parent) {
  // The grid is the parent of its cards and so owns them; their positions are set in resizeEvent.
  for (const ToolItem& item : items) _cards << new AllToolsCard(item, this);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int AllToolsGrid::heightForWidth(int width) const {
  // Division rounded up, so a part-filled last row counts as a row: 7 cards give (7 + 2) / 3 = 3.
  const int rows = (static_cast<int>(_cards.size()) + kColumns - 1) / kColumns;
  // An empty grid takes no height; the formula below would give -10 for it.
  if (rows == 0) return 0;
  const double cell = (width - (kColumns - 1) * kSpacing) / static_cast<double>(kColumns);
  const double cellHeight = cell * 0.9;
  // For 7 cards at width 320, a cell is (320 - 20) / 3 = 100 wide and 90 high, so the result is 3
  // * 90 + 2 * 10 = 290. Rounding up keeps the last row from being cut by a fraction.
  return static_cast<int>(std::ceil(rows * cellHeight + (rows - 1) * kSpacing));
}

QSize AllToolsGrid::sizeHint() const { return QSize(600, heightForWidth(600)); }

QSize AllToolsGrid::minimumSizeHint() const { return QSize(300, heightForWidth(300)); }

// Uses the same cell size as heightForWidth; a change to only one of them would leave a gap below
// the cards or cut the last row. At width 320 the fifth card (i = 4) is in row 1, column 1, at x
// 110 and y 100.
void AllToolsGrid::resizeEvent(QResizeEvent*) {
  const double cell = (width() - (kColumns - 1) * kSpacing) / static_cast<double>(kColumns);
  const double cellHeight = cell * 0.9;
  for (int i = 0; i < _cards.size(); ++i) {
    const int row = i / kColumns;
    const int column = i % kColumns;
    const double x = column * (cell + kSpacing);
    const double y = row * (cellHeight + kSpacing);
    // Each position is rounded from its exact value, so rounding errors do not add up along a row.
    _cards[i]->setGeometry(QRectF(x, y, cell, cellHeight).toRect());
  }
}

// ---- AllToolsPage ----

QList<ToolItem> AllToolsPage::itemsOf(const QString& heading) {
  std::vector<std::pair<int, ToolItem>> placed;
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    // A card opens its tool in the first section that lists it.
    const QString section = tool.sidebar.empty() ? QString() : tool.sidebar.front().section;
    // A tool can have several places, and each one under this heading makes a card of its own.
    for (const AllToolsPlace& place : tool.allTools) {
      if (place.heading != heading) continue;
      placed.push_back({place.order, ToolItem{place.title, place.description, tool.screenId, section, iconOf(place.icon)}});
    }
  }
  // Only the order number is compared. The sort is stable, so places with equal numbers keep the
  // order of the catalogue.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<ToolItem> items;
  for (auto& [order, item] : placed) items << std::move(item);
  return items;
}

void AllToolsPage::follow(TaskProviderBase& provider, const ToolItem& item) {
  provider.openScreen(item.toolId);
  provider.changeShowenScreen(item.section);
}

AllToolsPage::AllToolsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("allToolsPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(28, 0, 28, 0);
  column->setSpacing(0);
  // Each string is both the visible heading and the key that itemsOf compares with the catalogue,
  // so changing the wording here alone would leave its grid empty.
  for (const QString& heading : {QStringLiteral("Video Tools"), QStringLiteral("Audio Tools"), QStringLiteral("Image Tools")}) {
    column->addSpacing(20);
    column->addWidget(new Heading(heading, {}, 28));
    column->addSpacing(20);
    auto* grid = new AllToolsGrid(itemsOf(heading));
    _grids << grid;
    column->addWidget(grid);
  }
  column->addSpacing(100);
  column->addStretch(1);
  scroll->setWidget(content);
}
