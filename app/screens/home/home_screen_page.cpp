/*
 * Builds the home page as one scrolling column of cards and turns a click on a card into
 * navigation. The constructor gives each card a handler that knows only a title; go() looks that
 * title up in the table from shortcuts(), and follow() makes the two navigation calls on the
 * provider. The titles used for the cards and those in the table must therefore match exactly, or
 * the click finds no entry and does nothing.
 */
#include "screens/home/home_screen_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "providers/task_base.h"
#include "screens/home/home_cards.h"
#include "widgets/heading.h"
#include "widgets/small_heading.h"

namespace {

using First = HomeScreenPage::Shortcut::First;

// Auto-fill is switched off on both the area and its viewport, since either one would paint over
// the background behind the page. The resizable setting makes the content follow the viewport's
// width, which is why no horizontal bar is needed.
QScrollArea* transparentScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QString());
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  return scroll;
}

}  // namespace

// Built on the first call and kept until the program ends, so pointers and references to its
// entries stay valid. shortcut() and go() rely on that.
const QList<HomeScreenPage::Shortcut>& HomeScreenPage::shortcuts() {
  static const QList<Shortcut> list = {
      {QStringLiteral("Video tools"), QStringLiteral("videoCompressor"), QStringLiteral("videoToolsScreen")},
      {QStringLiteral("Audio tools"), QStringLiteral("audioConverter"), QStringLiteral("audioToolsScreen")},
      {QStringLiteral("Image tools"), QStringLiteral("imageCompressor"), QStringLiteral("imageToolsScreen")},
      {QStringLiteral("Video Compressor"), QStringLiteral("videoCompressor"), QStringLiteral("videoToolsScreen")},
      {QStringLiteral("Video Resizer"), QStringLiteral("videoResizer"), QStringLiteral("videoToolsScreen")},
      {QStringLiteral("Audio Metadata"), QStringLiteral("audioMetadata"), QStringLiteral("audioToolsScreen")},
      {QStringLiteral("GIF Maker"), QStringLiteral("videoGifMaker"), QStringLiteral("videoToolsScreen")},
      {QStringLiteral("Image Compressor"), QStringLiteral("imageCompressor"), QStringLiteral("imageToolsScreen")},
      {QStringLiteral("Image Editor"), QStringLiteral("imageCropFlipRotate"), QStringLiteral("imageToolsScreen")},
      {QStringLiteral("Explore all the tools"), QStringLiteral("videoCompressor"), QStringLiteral("allToolsScreen"),
       First::changeShowenScreen},
      {QStringLiteral("Video Playground"), QStringLiteral("videoEditor"), QStringLiteral("videoToolsScreen")},
  };
  return list;
}

// Compares case-sensitively and returns a pointer into the static table, or null for an unknown
// title. The caller does not own the result.
const HomeScreenPage::Shortcut* HomeScreenPage::shortcut(const QString& title) {
  for (const Shortcut& entry : shortcuts()) {
    if (entry.title == title) return &entry;
  }
  return nullptr;
}

// The order of the two calls is part of the entry. "Explore all the tools" first shows
// "allToolsScreen" and then opens "videoCompressor"; the other entries open their tool first and
// then change the section.
void HomeScreenPage::follow(TaskProviderBase& provider, const Shortcut& shortcut) {
  if (shortcut.first == First::openScreen) {
    provider.openScreen(shortcut.toolId);
    provider.changeShowenScreen(shortcut.section);
  } else {
    provider.changeShowenScreen(shortcut.section);
    provider.openScreen(shortcut.toolId);
  }
}

void HomeScreenPage::go(const QString& title) {
  // Read at the moment of the click; the page itself is gone once the shell rebuilds.
  TaskProviderBase* provider = TaskProviderBase::of(this);
  // The entry lives in the static table and follow() is static, so the second navigation call
  // still works if the first one causes this page to be deleted.
  const Shortcut* entry = shortcut(title);
  if (provider && entry) follow(*provider, *entry);
}

HomeScreenPage::HomeScreenPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("homeScreenPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QScrollArea* scroll = transparentScrollArea(this);
  outer->addWidget(scroll);
  // Made without a parent; setWidget() at the end of the constructor hands it to the scroll area,
  // which then owns it.
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(28, 30, 28, 40);
  column->setSpacing(0);

  column->addWidget(new Heading(QStringLiteral("Your all-in-one media toolkit"), {}, 24));
  column->addSpacing(20);

  auto* categories = new QHBoxLayout;
  categories->setSpacing(20);
  const QList<std::pair<QString, Icon>> categoryCards = {
      {QStringLiteral("Video tools"), Icon::code(63563)},
      {QStringLiteral("Audio tools"), Icon::code(59474)},
      {QStringLiteral("Image tools"), Icon::code(62599)},
  };
  for (const auto& [title, icon] : categoryCards) {
    // The click handler runs long after this loop and its local list are gone, so it captures its
    // own copy of the title.
    const QString name = title;
    // The equal stretch of 1 gives the three cards the same share of the row's width.
    categories->addWidget(new HomeCategoryCard([this, name] { go(name); }, title, icon), 1);
  }
  column->addLayout(categories);
  column->addSpacing(28);

  column->addWidget(new SmallHeading(QStringLiteral("Explore tools"), {}, 20));
  column->addSpacing(14);
  auto* quick = new QGridLayout;
  quick->setHorizontalSpacing(10);
  quick->setVerticalSpacing(10);
  const QList<std::pair<QString, Icon>> quickCards = {
      {QStringLiteral("Video Compressor"), StockIcon::compress}, {QStringLiteral("Video Resizer"), Icon::code(59932)},
      {QStringLiteral("Audio Metadata"), Icon::code(62271)},     {QStringLiteral("GIF Maker"), Icon::code(62547)},
      {QStringLiteral("Image Compressor"), Icon::code(62599)},   {QStringLiteral("Image Editor"), Icon::code(62610)},
  };
  for (int i = 0; i < quickCards.size(); ++i) {
    const QString name = quickCards[i].first;
    // Fills the grid row by row in two columns: index 3 ("GIF Maker") lands in row 3 / 2 = 1,
    // column 3 % 2 = 1.
    quick->addWidget(new RecentCard(name, quickCards[i].second, [this, name] { go(name); }), i / 2, i % 2);
  }
  quick->setColumnStretch(0, 1);
  quick->setColumnStretch(1, 1);
  column->addLayout(quick);
  column->addSpacing(14);
  column->addWidget(new ExploreAllButton([this] { go(ExploreAllButton::kLabel); }));
  column->addSpacing(28);

  column->addWidget(new Heading(QStringLiteral("Highlights"), {}, 20));
  column->addSpacing(14);
  column->addWidget(new HighlightCard([this] { go(HighlightCard::kTitle); }));
  // Takes up the spare height in a tall window, so the cards stay together at the top.
  column->addStretch(1);
  scroll->setWidget(content);
}
