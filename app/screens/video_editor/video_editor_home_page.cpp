/*
 * Shows a create card, a bar and the saved playgrounds in one scroll view, and opens the editor
 * over a new or stored document. The controller holds the list, the ticks and the loading flag;
 * its `changed` signal leads to _redraw, which rebuilds the rows and swaps the empty card and the
 * spinner in or out. Both ways into the editor meet in _openEditor, whose close and export
 * callbacks make the controller fetch again; an export also queues the document.
 */
#include "screens/video_editor/video_editor_home_page.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "providers/feedback.h"
#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/playground_parts.h"
#include "screens/video_editor/playgrounds_list_controller.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/activity_indicator.h"
#include "widgets/dialog_box.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/playground_editor_opener.h"
#include "widgets/sheet.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"
#include "widgets/widget_feedback.h"

namespace {

constexpr double kHomeInset = 30.1;
constexpr QRgb kHomeBarLine = 0x4D000000;

// The rows, one under the other with a line between them.
class RowsColumn : public QWidget {
 public:
  RowsColumn() {
    setObjectName(QStringLiteral("playgroundRows"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The 1 px gap is where paintEvent draws the line; without it the rows, painted after their
    // parent, would cover the line.
    column->setSpacing(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QList<PlaygroundRow*> rows = findChildren<PlaygroundRow*>(Qt::FindDirectChildrenOnly);
    // Starts at the second row, so a single row gets no line. If the first row is 60 px high, the
    // second starts at y 61 and its line lies at y 60.
    for (int i = 1; i < rows.size(); ++i) {
      const int y = rows[i]->geometry().top() - 1;
      p.fillRect(QRect(0, y, width(), 1), ThemeProvider::of(this).border);
    }
  }
};

}  // namespace

VideoEditorHomePage::VideoEditorHomePage(QWidget* parent)
    : VideoEditorHomePage(TaskProviderBase::of(parent), Cache::database(), std::make_shared<WidgetFeedback>(),
                          PlaygroundsListController::kPageDelay, parent) {}

VideoEditorHomePage::VideoEditorHomePage(TaskProviderBase* provider, AppDatabase& database,
                                         std::shared_ptr<Feedback> feedback, std::chrono::milliseconds pageDelay,
                                         QWidget* parent)
    : QWidget(parent), _provider(provider), _feedback(std::move(feedback)) {
  setObjectName(QStringLiteral("videoEditorHomePage"));
  _controller = new PlaygroundsListController(database, _feedback, pageDelay, this);

  auto* title = new TextLabel(QStringLiteral("Videos Playground"), TextStyle{28, 700, -1, std::nullopt},
                              [](const Fh& set) { return set.text; });
  title->setObjectName(QStringLiteral("pageTitle"));
  title->setInset(QMargins(16, 10, 0, 0));
  title->setProperty(MySliverNavigationBar::kTakesBarFontSize, true);
  auto* subtitle = new SmallHeading(QStringLiteral("Crop, trim, merge clips with super ease."), QMargins(16, 0, 0, 16), 17);
  subtitle->setObjectName(QStringLiteral("pageSubtitle"));
  MySliverNavigationBar::Params barParams;
  barParams.largeTitle = subtitle;
  barParams.leading = title;
  // fromRgba keeps the alpha byte 0x4D (77 of 255, about 30% black); the QColor(QRgb) constructor
  // would ignore it and give a solid line.
  barParams.barBorder = BoxBorder::bottomOnly(
      BorderSide{QColor::fromRgba(kHomeBarLine), 0, BorderSide::Style::solid, BorderSide::strokeAlignInside});
  _navigationBar = new MySliverNavigationBar(barParams);

  _scroll = new SliverScrollView;
  _scroll->setNavigationBar(_navigationBar);
  _createCard = new CreatePlaygroundCard([this] { createPlayground(); });
  _bar = new PlaygroundsBar(_controller, [this] { runUnawaited(_controller->deleteSelectedRows(this)); });
  _emptyCard = new EmptyPlaygroundsCard;
  _rows = new RowsColumn;
  _spinnerBox = new QWidget;
  _spinnerBox->setObjectName(QStringLiteral("playgroundsSpinner"));
  auto* spinnerRow = new QHBoxLayout(_spinnerBox);
  spinnerRow->setContentsMargins(0, 10, 0, 10);
  spinnerRow->addWidget(new ActivityIndicator(10, QColor(0xFF8E8E93)), 0, Qt::AlignCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_scroll);

  connect(_controller, &PlaygroundsListController::changed, this, &VideoEditorHomePage::_redraw);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { _controller->onScrollPositionChanged(value, _scroll->verticalScrollBar()->maximum()); });
  // The flags and rows get their first state before loading starts, and a `changed` emitted by
  // getHistory finds its connection already made.
  _placeEntries();
  _syncRows();
  runUnawaited(_controller->getHistory());
}

void VideoEditorHomePage::_redraw() {
  _bar->refresh();
  // The rows come first, so that the scroll view lays out with their new height.
  _syncRows();
  const bool empty = _controller->loadedPlaygrounds.isEmpty();
  const bool spinner = _controller->isLoading && !empty;
  // Entries are set again only when the empty card or the spinner must come or go; otherwise only
  // the sizes can differ.
  if (empty != _showsEmptyCard || spinner != _showsSpinner) {
    _placeEntries();
  } else {
    _scroll->relayout();
  }
}

void VideoEditorHomePage::_placeEntries() {
  _showsEmptyCard = _controller->loadedPlaygrounds.isEmpty();
  // Loading with nothing in the list yet shows the empty card and no spinner, so the two never
  // appear together.
  _showsSpinner = _controller->isLoading && !_showsEmptyCard;
  std::vector<SliverScrollView::Entry> entries;
  entries.push_back({_createCard, QMarginsF(kHomeInset, 10, kHomeInset, 10), false});
  entries.push_back({_bar, QMarginsF(0, 10, 0, 0), true});
  entries.push_back({nullptr, QMarginsF(0, 10, 0, 0), false});
  if (_showsEmptyCard) entries.push_back({_emptyCard, QMarginsF(kHomeInset, 0, kHomeInset, 0), false});
  entries.push_back({_rows, QMarginsF(kHomeInset, 0, kHomeInset, 0), false});
  if (_showsSpinner) entries.push_back({_spinnerBox, QMarginsF(), false});
  entries.push_back({nullptr, QMarginsF(0, 0, 0, 60), false});
  // A part left out of the entries is parked, hidden, on the viewport, so it still has an owner
  // and can be put back later.
  for (QWidget* part : {static_cast<QWidget*>(_emptyCard), _spinnerBox}) {
    const bool shown = part == _emptyCard ? _showsEmptyCard : _showsSpinner;
    if (!shown) {
      part->setParent(_scroll->viewport());
      part->hide();
    }
  }
  _scroll->setEntries(std::move(entries));
}

void VideoEditorHomePage::_syncRows() {
  auto* column = static_cast<QVBoxLayout*>(_rows->layout());
  // Every row is replaced on each call, so the ticks must live in the controller. deleteLater lets
  // a row whose own callback led here finish first; removing and hiding it at once keeps it out of
  // the new layout.
  for (PlaygroundRow* row : _rows->findChildren<PlaygroundRow*>(Qt::FindDirectChildrenOnly)) {
    column->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  for (const VideoEditorOptions& document : _controller->loadedPlaygrounds) {
    const QString id = document.id;
    PlaygroundRow::Actions actions;
    // The callbacks capture copies of the id and the document, which stay valid after
    // loadedPlaygrounds changes; a reference to the loop variable would not.
    actions.onToggle = [this, id](bool ticked) { _controller->toggleRowSelection(id, ticked); };
    actions.onOpen = [this, document] { openPlayground(document); };
    actions.onDelete = [this, id] { runUnawaited(_controller->deleteRow(id, this)); };
    column->addWidget(new PlaygroundRow(document, _controller->isTicked(id), std::move(actions), _rows));
  }
  _rows->adjustSize();
  _rows->update();
}

void VideoEditorHomePage::openPlayground(const VideoEditorOptions& document) {
  if (PlaygroundsListController::missingFile(document)) {
    _feedback->showErrorMessage(this, QStringLiteral("Files not found!"));
    return;
  }
  _openEditor(document);
}

// With no document there are no source files to check, so openPlayground's test is skipped.
void VideoEditorHomePage::createPlayground() { _openEditor(std::nullopt); }

void VideoEditorHomePage::_openEditor(std::optional<VideoEditorOptions> document) {
  // Until the editor page is built, the one answer is a sheet that says so.
  if (!PlaygroundEditorOpener::isAvailable()) {
    runUnawaited(showSheet(this, PlaygroundEditorOpener::notAvailablePage(), true));
    return;
  }
  QPointer<VideoEditorHomePage> self(this);
  // onExport needs the page, but the page is created from onExport. The shared pointer solves
  // this: it is empty when captured and filled once create returns.
  auto editorPage = std::make_shared<QPointer<QWidget>>();
  auto provider = std::make_unique<VideoEditorProvider>(std::move(document), VideoEditorServices::standard(_provider));
  // VideoEditor::close runs its OnClose after the save and then closes the page itself, whereas an
  // export leaves the closing to _exported.
  PlaygroundEditorOpener::OnClose onClose = [self] {
    if (self) runUnawaited(self->_controller->fetchNewOne());
  };
  PlaygroundEditorOpener::OnExport onExport = [self, editorPage](VideoEditorOptions exported) {
    if (self) runUnawaited(self->_exported(*editorPage, std::move(exported)));
  };
  QWidget* page = PlaygroundEditorOpener::create(std::move(provider), std::move(onExport), std::move(onClose));
  if (!page) return;
  *editorPage = page;
  runUnawaited(showSheet(this, page, true));
}

// Both arguments are taken by value, since the coroutine still uses the document after its first
// wait, when the caller's copy may be gone.
QCoro::Task<void> VideoEditorHomePage::_exported(QPointer<QWidget> editorPage, VideoEditorOptions document) {
  QPointer<VideoEditorHomePage> self(this);
  if (editorPage) closeDialog(editorPage);
  QCoro::Task<void> resizing = toNormalSize();
  co_await std::move(resizing);
  if (!self) co_return;
  runUnawaited(_controller->fetchNewOne());
  // Without a provider the export ends here: the editor is closed and nothing is queued.
  if (_provider) {
    QCoro::Task<void> queueing = _provider->runPlaygroundQueue(std::move(document), this);
    co_await std::move(queueing);
  }
}
