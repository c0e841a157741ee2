/*
 * Lays out a page as a scrolling area above a fixed bar, all inside a wrapper that takes dropped
 * files. The constructor builds the lasting widgets with empty texts and leaves the filling to
 * setParams(), which later rebuilds use as well. There placeOptions() swaps the option rows, parts
 * that are no longer used are marked for deletion, and placeParts() gives the scroll view its new
 * list of entries. The rows, header and list are held in QPointers, so one deleted elsewhere reads
 * as null.
 */
#include "widgets/my_page.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/page_action_button.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

// The bar under the scrolling area: a 1-wide line in `border` along its top, the action button
// at the right.
class PageBottomBar : public QWidget {
 public:
  explicit PageBottomBar(QWidget* button) {
    setObjectName(QStringLiteral("pageBottomBar"));
    auto* layout = new QHBoxLayout(this);
    // The top margin is one more than the bottom one, to make up for the line painted there. The
    // inset of 30.1 is cut to 30, since layout margins are whole numbers.
    layout->setContentsMargins(static_cast<int>(MyPage::kContentInset), 11, static_cast<int>(MyPage::kContentInset),
                               10);
    layout->addStretch(1);
    layout->addWidget(button);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), ThemeProvider::of(this).border);
  }
};

}  // namespace

MyPage::MyPage(Params params, QWidget* parent) : QWidget(parent) {
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("pageColumn"));
  _wrapper = new VideoFileDropperWrapper({}, column, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_wrapper);

  _title = new TextLabel(QString(), TextStyle{28, 700, -1, std::nullopt}, [](const Fh& set) { return set.text; });
  _title->setObjectName(QStringLiteral("pageTitle"));
  _title->setInset(QMargins(16, 10, 0, 0));
  _title->setProperty(MySliverNavigationBar::kTakesBarFontSize, true);
  _subtitle = new SmallHeading(QString(), QMargins(16, 0, 0, 16), 17);
  _subtitle->setObjectName(QStringLiteral("pageSubtitle"));
  MySliverNavigationBar::Params bar;
  bar.largeTitle = _subtitle;
  bar.leading = _title;
  bar.backgroundColor = ThemedColor([](const Fh& set) { return set.background; });
  _bar = new MySliverNavigationBar(bar);

  _scroll = new SliverScrollView;
  _scroll->setNavigationBar(_bar);
  _optionsColumn = new QWidget;
  _optionsColumn->setObjectName(QStringLiteral("pageOptions"));
  auto* optionsLayout = new QVBoxLayout(_optionsColumn);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  optionsLayout->setSpacing(0);

  _actionButton = new PageActionButton(QString(), {}, false);
  _actionButton->setObjectName(QStringLiteral("pageActionButton"));
  _bottomBar = new PageBottomBar(_actionButton);

  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_scroll, 1);
  layout->addWidget(_bottomBar);

  // Comes last because it writes to the labels, the button, the wrapper and the scroll view made
  // above.
  setParams(std::move(params));
}

void MyPage::setParams(Params params) {
  _params = std::move(params);
  _wrapper->setOnDropped(_params.onFilesDropped);
  _title->setLabel(_params.title);
  _subtitle->setLabel(_params.subtitle);
  _actionButton->setLabel(_params.actionLabel);
  _actionButton->setOnAction(_params.onAction);
  _actionButton->setDisabledLook(_params.actionDisabled);

  // Runs before placeParts(), which looks at `_options` to decide whether the options column is an
  // entry.
  placeOptions();

  // Each old part is checked against both new slots, so a widget that moves from header to list,
  // or back, is kept. deleteLater() lets an event handler still running inside an old part finish
  // first.
  if (_header && _header != _params.header && _header != _params.list) _header->deleteLater();
  if (_list && _list != _params.list && _list != _params.header) _list->deleteLater();
  _header = _params.header;
  _list = _params.list;
  placeParts();
  applyBorder();
}

void MyPage::setOptions(QList<QWidget*> options) {
  // Kept in `_params` because placeOptions() reads the rows from there; header and list stay
  // untouched.
  _params.options = std::move(options);
  placeOptions();
  placeParts();
}

void MyPage::placeOptions() {
  auto* optionsLayout = static_cast<QVBoxLayout*>(_optionsColumn->layout());
  while (QLayoutItem* item = optionsLayout->takeAt(0)) delete item;
  // Takes the old rows out and leaves `_options` empty for the new ones. The loop above deleted
  // layout items only, so the row widgets themselves are still alive.
  const QList<QPointer<QWidget>> oldOptions = std::exchange(_options, {});
  for (QWidget* option : _params.options) {
    // Null rows are skipped, so a page can pass one for an option it does not show.
    if (!option) continue;
    _options << option;
    // An option row that expands takes the column's width; any other keeps its own.
    const bool expands = option->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    // An empty alignment lets the row fill the column's width, while AlignLeft holds it at its own
    // size.
    optionsLayout->addWidget(option, 0, expands ? Qt::Alignment() : Qt::AlignLeft);
    option->show();
  }
  // A row that goes may hold the control whose event led here: it is hidden now, deleted after.
  for (const QPointer<QWidget>& old : oldOptions) {
    // Going from rows A and B to B and C, A is hidden and deleted, while B stays with its state.
    if (old && !_params.options.contains(old.data())) {
      old->hide();
      old->deleteLater();
    }
  }
}

QList<QWidget*> MyPage::options() const {
  QList<QWidget*> rows;
  for (const QPointer<QWidget>& row : _options) {
    if (row) rows << row.data();
  }
  return rows;
}

void MyPage::placeParts() {
  std::vector<SliverScrollView::Entry> entries;
  const bool hasOptions = !_options.isEmpty();
  _optionsColumn->setVisible(hasOptions);
  if (hasOptions) {
    entries.push_back({_optionsColumn, QMarginsF(kContentInset, kOptionsGap, kContentInset, 0), false});
  } else {
    // With no rows the column is not an entry, so it is parked under the viewport, hidden, until
    // options come again.
    _optionsColumn->setParent(_scroll->viewport());
    _optionsColumn->hide();
  }
  if (_header) entries.push_back({_header, QMarginsF(), true});
  if (_list) entries.push_back({_list, QMarginsF(kContentInset, kListGap, kContentInset, 0), false});
  // An entry without a widget: its bottom margin of 100 is the free space after the last part.
  entries.push_back({nullptr, QMarginsF(0, 0, 0, kEndGap), false});
  _scroll->setEntries(std::move(entries));
}

void MyPage::applyBorder() {
  // The colour is read from the theme now and stored in the bar, so this has to run again whenever
  // the theme may differ.
  const Fh& set = ThemeProvider::of(this);
  _bar->setBarBorder(BoxBorder::bottomOnly(BorderSide{set.border, 1, BorderSide::Style::solid,
                                                      BorderSide::strokeAlignInside}));
}

bool MyPage::event(QEvent* event) {
  // Besides a theme change, a new parent can put the page under another theme, and showing it
  // catches what changed while it was hidden. The event still goes on to QWidget.
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::ParentChange) {
    applyBorder();
  }
  return QWidget::event(event);
}
