/*
 * Builds the outputs page and keeps it in line with its controller. The constructor creates the
 * controller, then the parts that take it, connects the signals, places the parts in the scroll
 * view and starts the first load. From then on each changed() signal leads to redraw(), which
 * updates the bar and the list and rebuilds the entries if the empty card or the spinner comes or
 * goes. Scrolling and finished tasks go to the controller, which answers through the same signal.
 */
#include "screens/output_list/output_list_page.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "providers/task_base.h"
#include "screens/output_list/empty_history_card.h"
#include "screens/output_list/history_bar.h"
#include "screens/output_list/history_list.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_sections.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/activity_indicator.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"

namespace {

constexpr double kInset = 30.1;
constexpr int kHistoryGap = 20;
constexpr int kEndSpace = 60;
constexpr QRgb kBarLine = 0x4D000000;

}  // namespace

// Takes the shared provider, database and notifier and hands them to the constructor below, which
// does all the work and can be given others.
OutputListPage::OutputListPage(QWidget* parent)
    : OutputListPage(TaskProviderBase::of(parent), Cache::database(), &Cache::refreshNotifier(),
                     OutputListController::kPageDelay, parent) {}

OutputListPage::OutputListPage(TaskProviderBase* provider, AppDatabase& database, RefreshNotifier* refreshNotifier,
                               std::chrono::milliseconds pageDelay, QWidget* parent)
    : QWidget(parent), _provider(provider) {
  setObjectName(QStringLiteral("outputListPage"));
  // Made before the history bar and the list, which both take it, and owned by the page as its
  // child.
  _controller = new OutputListController(database, refreshNotifier, pageDelay, this);

  auto* title = new TextLabel(QStringLiteral("Outputs"), TextStyle{28, 700, -1, std::nullopt},
                              [](const Fh& set) { return set.text; });
  title->setObjectName(QStringLiteral("pageTitle"));
  title->setInset(QMargins(16, 10, 0, 0));
  title->setProperty(MySliverNavigationBar::kTakesBarFontSize, true);
  auto* subtitle = new SmallHeading(QStringLiteral("History & currently running tasks"), QMargins(16, 0, 0, 16), 17);
  subtitle->setObjectName(QStringLiteral("pageSubtitle"));
  MySliverNavigationBar::Params barParams;
  barParams.largeTitle = subtitle;
  barParams.leading = title;
  _bar = new MySliverNavigationBar(barParams);
  applyBarBorder();

  _scroll = new SliverScrollView;
  _scroll->setNavigationBar(_bar);
  _sections = new OutputSections(provider);
  _historyBar = new HistoryBar(_controller);
  _emptyCard = new EmptyHistoryCard;
  _list = new HistoryList(_controller, provider);
  _spinnerBox = new QWidget;
  _spinnerBox->setObjectName(QStringLiteral("historySpinner"));
  auto* spinnerRow = new QHBoxLayout(_spinnerBox);
  spinnerRow->setContentsMargins(0, 10, 0, 10);
  _spinner = new ActivityIndicator(10, QColor(0xFF8E8E93));
  spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_scroll);

  // Connected before the first load, whose start already emits changed().
  connect(_controller, &OutputListController::changed, this, &OutputListPage::redraw);
  // A finished task leaves the running section at once; its history row must be there then.
  if (provider) {
    // Runs on the provider's notifications. showFinished() skips rows already listed, so passing
    // the whole set of finished tasks each time adds no duplicates.
    provider->connectView(this, [this] {
      if (_provider) _controller->showFinished(OutputListController::finishedOf(*_provider));
    });
  }
  // Loads the next page whenever the view arrives exactly at its end.
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { _controller->onScrollPositionChanged(value, _scroll->verticalScrollBar()->maximum()); });
  // Places the parts once before loading, which also sets the two flags that redraw() compares
  // with.
  placeEntries();
  runUnawaited(_controller->getHistory());
}

void OutputListPage::redraw() {
  _historyBar->refresh();
  // Brings the slots in line with the history before the view is laid out below, so the layout
  // works with the new total height.
  _list->sync();
  const bool emptyCard = _controller->showsEmptyCard();
  const bool spinner = _controller->showsSpinner();
  // Setting the entries anew is needed just when a part appears or disappears; otherwise the rows'
  // changed heights call for no more than a new layout.
  if (emptyCard != _showsEmptyCard || spinner != _showsSpinner) {
    _showsEmptyCard = emptyCard;
    _showsSpinner = spinner;
    placeEntries();
  } else {
    _scroll->relayout();
  }
}

void OutputListPage::placeEntries() {
  // Read again here because the constructor calls this without going through redraw().
  _showsEmptyCard = _controller->showsEmptyCard();
  _showsSpinner = _controller->showsSpinner();
  std::vector<SliverScrollView::Entry> entries;
  entries.push_back({_sections, QMarginsF(kInset, 0, kInset, 0), false});
  // The one entry flagged true: the bar that stays pinned while the rows scroll under it.
  entries.push_back({_historyBar, QMarginsF(0, 10, 0, 0), true});
  // Entries without a widget are plain space, here the gap between the bar and the rows.
  entries.push_back({nullptr, QMarginsF(0, kHistoryGap, 0, 0), false});
  if (_showsEmptyCard) entries.push_back({_emptyCard, QMarginsF(kInset, 0, kInset, 0), false});
  // The list stays in place even when empty, beside the card, so new rows need no new widget.
  entries.push_back({_list, QMarginsF(kInset, 0, kInset, 0), false});
  if (_showsSpinner) entries.push_back({_spinnerBox, QMarginsF(), false});
  entries.push_back({nullptr, QMarginsF(0, 0, 0, kEndSpace), false});
  // Parts left out stay children of the view, hidden.
  for (QWidget* part : {static_cast<QWidget*>(_emptyCard), _spinnerBox}) {
    const bool shown = part == _emptyCard ? _showsEmptyCard : _showsSpinner;
    if (!shown) {
      // The card and the spinner box are created without a parent, so a part not yet shown gets
      // its owner here and is deleted with the view.
      part->setParent(_scroll->viewport());
      part->hide();
    }
  }
  // Comes last, once the parts left out are hidden, and takes over the vector.
  _scroll->setEntries(std::move(entries));
}

void OutputListPage::applyBarBorder() {
  // A hairline: the thinnest line the screen draws.
  _bar->setBarBorder(BoxBorder::bottomOnly(
      BorderSide{QColor::fromRgba(kBarLine), 0, BorderSide::Style::solid, BorderSide::strokeAlignInside}));
}
