/*
 * Clicks through the home, all-tools and about pages inside a real root view and checks what the
 * shared TaskProvider holds afterwards. A click on a card changes the selected tool, the shown
 * section and the previous section, which the tests compare as one joined string. Since such a
 * click also replaces the page on display, tests that click several cards call reset() and look up
 * the page again before each one. The about page is judged by its rows and by the addresses it
 * asks to open.
 */
#include <QPointer>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "screens/about_page/about_page_x.h"
#include "screens/all_tools_page/all_tools_page.h"
#include "screens/home/home_cards.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_screen_page.h"
#include "screens/home/url_launcher.h"
#include "shell/shell_test_support.h"
#include "tervik_app.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/hover_icon_button.h"

namespace {

using shell_test::awaitTask;
using shell_test::click;
using shell_test::hover;

class PagesTest : public shell_test::ShellTest {
 protected:
  // The stored state has to be written before the root view is built, because the view reads it to
  // choose between setup and home. Without it there would be no provider or home screen to fetch
  // here.
  void SetUp() override {
    ShellTest::SetUp();
    storeSetUpState();
    app = showRootView();
    provider = app->taskProvider();
    home = app->findChild<HomeScreen*>();
  }

  // Back to the home section's first state.
  void reset(const QString& section = "homeScreen") {
    // Selects the tool, then the section. The previous section is assigned last so that it
    // overwrites whatever the two calls left there.
    provider->openScreen("videoCompressor");
    provider->changeShowenScreen(section);
    provider->previousScreen = "homeScreen";
  }
  QString state() const {
    // After a plain reset() this gives "videoCompressor|homeScreen|homeScreen".
    return provider->selectedTool + "|" + provider->shownScreen + "|" + provider->previousScreen;
  }
  // The clickable element of the home page titled `title`.
  QWidget* homeElement(const QString& title) const {
    // The cast gives null while another section is on display, so callers have to be on the home
    // page. Category cards are searched before recent cards, and the two single elements are
    // matched by their fixed titles.
    auto* page = qobject_cast<HomeScreenPage*>(home->page());
    if (!page) return nullptr;
    for (auto* card : page->findChildren<HomeCategoryCard*>()) {
      if (card->title() == title) return card;
    }
    for (auto* card : page->findChildren<RecentCard*>()) {
      if (card->title() == title) return card;
    }
    if (title == ExploreAllButton::kLabel) return page->findChild<ExploreAllButton*>();
    if (title == HighlightCard::kTitle) return page->findChild<HighlightCard*>();
    return nullptr;
  }

  TervikApp* app = nullptr;
  TaskProvider* provider = nullptr;
  HomeScreen* home = nullptr;
};

}  // namespace

TEST_F(PagesTest, HomePageElementsSelectAToolAndASection) {
  struct Case {
    const char* title;
    const char* expected;  // selected tool | shown section | previous section
  };
  const std::vector<Case> cases = {
      {"Video tools", "videoCompressor|videoToolsScreen|homeScreen"},
      {"Audio tools", "audioConverter|audioToolsScreen|homeScreen"},
      {"Image tools", "imageCompressor|imageToolsScreen|homeScreen"},
      {"Video Compressor", "videoCompressor|videoToolsScreen|homeScreen"},
      {"Video Resizer", "videoResizer|videoToolsScreen|homeScreen"},
      {"Audio Metadata", "audioMetadata|audioToolsScreen|homeScreen"},
      {"GIF Maker", "videoGifMaker|videoToolsScreen|homeScreen"},
      {"Image Compressor", "imageCompressor|imageToolsScreen|homeScreen"},
      {"Image Editor", "imageCropFlipRotate|imageToolsScreen|homeScreen"},
      {"Explore all the tools", "videoCompressor|allToolsScreen|homeScreen"},
      {"Video Playground", "videoEditor|videoToolsScreen|homeScreen"},
  };
  for (const Case& c : cases) {
    // The click of the previous round has left the home page, where homeElement() would find
    // nothing.
    reset();
    QWidget* element = homeElement(c.title);
    ASSERT_NE(element, nullptr) << c.title;
    click(element);
    EXPECT_EQ(state(), c.expected) << c.title;
  }
}

TEST_F(PagesTest, ExploreAllChangesTheSectionBeforeItSelectsTheTool) {
  // Records section and tool at each notification, because the end state alone cannot show in
  // which order they changed.
  std::vector<QString> calls;
  QObject watcher;
  provider->connectView(&watcher, [&] { calls.push_back(provider->shownScreen + "/" + provider->selectedTool); });
  provider->openScreen("videoMerger");
  reset();
  // reset() has put the tool back to videoCompressor, the very tool that the button selects.
  // Another one is chosen here so that the change shows up in the record.
  provider->openScreen("videoMerger");
  // Drops the notifications caused by the preparation, so the count below covers just the click.
  calls.clear();
  click(homeElement(ExploreAllButton::kLabel));
  ASSERT_EQ(calls.size(), 2u);
  // At the first notification the section is already new while the tool is still the old one; the
  // second brings the tool.
  EXPECT_EQ(calls[0], "allToolsScreen/videoMerger");
  EXPECT_EQ(calls[1], "allToolsScreen/videoCompressor");
}

TEST_F(PagesTest, ACardReturnsToItsPlainLookWhenThePointerLeaves) {
  for (const char* title : {"Video tools", "GIF Maker", "Explore all the tools"}) {
    // The three titles stand for three kinds of element, which share the hover behaviour through
    // HoverArea.
    auto* card = qobject_cast<HoverArea*>(homeElement(title));
    ASSERT_NE(card, nullptr) << title;
    hover(card, true);
    EXPECT_TRUE(card->isHovered()) << title;
    hover(card, false);
    EXPECT_FALSE(card->isHovered()) << title;
  }
  auto* category = qobject_cast<HomeCategoryCard*>(homeElement("Audio tools"));
  hover(category, true);
  // The progress runs over time, so the test waits for the exact end values, 1.0 and 0.0, instead
  // of reading it right after the hover.
  EXPECT_TRUE(shell_test::waitUntil([&] { return category->hoverProgress() == 1.0; }));
  hover(category, false);
  EXPECT_TRUE(shell_test::waitUntil([&] { return category->hoverProgress() == 0.0; }));
}

TEST_F(PagesTest, AllToolsCardsSelectTheirToolAndSection) {
  reset("allToolsScreen");
  auto* page = qobject_cast<AllToolsPage*>(home->page());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->grids().size(), 3);
  // The counts add up to the 18 cases below. A card added to a grid needs a new case at its place
  // in the table.
  EXPECT_EQ(page->grids()[0]->cards().size(), 9);
  EXPECT_EQ(page->grids()[1]->cards().size(), 4);
  EXPECT_EQ(page->grids()[2]->cards().size(), 5);

  struct Case {
    int grid;
    const char* title;
    const char* tool;
    const char* section;
  };
  const std::vector<Case> cases = {
      {0, "Compressor", "videoCompressor", "videoToolsScreen"},
      {0, "Converter", "videoConverter", "videoToolsScreen"},
      {0, "Resizer", "videoResizer", "videoToolsScreen"},
      {0, "Merger", "videoMerger", "videoToolsScreen"},
      {0, "Flip / Rotate", "videoFlipRotate", "videoToolsScreen"},
      {0, "Change speed", "videoChangeSpeed", "videoToolsScreen"},
      {0, "GIF maker", "videoGifMaker", "videoToolsScreen"},
      {0, "Audio extractor", "videoAudioExtractor", "videoToolsScreen"},
      {0, "Playground", "videoEditor", "videoToolsScreen"},
      {1, "Converter", "audioConverter", "audioToolsScreen"},
      {1, "Merger", "audioMerger", "audioToolsScreen"},
      {1, "Waveform video", "audioWaveformVideo", "audioToolsScreen"},
      {1, "Metadata", "audioMetadata", "audioToolsScreen"},
      {2, "Converter", "imageConverter", "imageToolsScreen"},
      {2, "Compressor", "imageCompressor", "imageToolsScreen"},
      {2, "Resizer", "imageResizer", "imageToolsScreen"},
      {2, "Crop / Flip / Rotate", "imageCropFlipRotate", "imageToolsScreen"},
      {2, "GIF compressor", "gifimageCompressor", "imageToolsScreen"},
  };
  // Holds the index of the next card for each grid, so the table has to list the cards in display
  // order. "Waveform video" is the third case of grid 1 and is therefore compared with cards()[2].
  std::vector<int> next(3, 0);
  for (const Case& c : cases) {
    reset("allToolsScreen");
    // Fetched again in each round, since the click at the end of the last one switched to a tool
    // section.
    auto* page = qobject_cast<AllToolsPage*>(home->page());
    ASSERT_NE(page, nullptr);
    AllToolsCard* card = page->grids()[c.grid]->cards()[next[c.grid]++];
    EXPECT_EQ(card->item().title, c.title);
    click(card);
    EXPECT_EQ(state(), QString(c.tool) + "|" + c.section + "|allToolsScreen") << c.title;
  }
}

TEST_F(PagesTest, AllToolsCellsAreWiderThanTallByTenNinths) {
  reset("allToolsScreen");
  auto* page = qobject_cast<AllToolsPage*>(home->page());
  AllToolsGrid* grid = page->grids()[0];
  // The grid gets a fixed width and the height it asks for at that width, which makes the cell
  // sizes independent of the window.
  grid->resize(610, grid->heightForWidth(610));
  // Delivers posted events, layout requests among them, before any geometry is read.
  QCoreApplication::sendPostedEvents();
  const QRect cell = grid->cards()[0]->geometry();
  // Cells have whole-pixel sizes, so the ratio is seldom exact: 200 by 180 gives 1.111, and 200 by
  // 179 gives 1.117, which is still within the tolerance.
  EXPECT_NEAR(cell.width() / static_cast<double>(cell.height()), 10.0 / 9.0, 0.02);
  // Index 3 opens the second row, so a row holds three cards at this width. Its top also shows
  // that the first row starts at 0, without a margin.
  EXPECT_EQ(grid->cards()[3]->geometry().top(), cell.height() + AllToolsGrid::kSpacing);
}

TEST_F(PagesTest, TheAboutPageShowsValuesWithoutHttpsAndOpensTheFullAddress) {
  // Supplies the version and build number that the "App Version" row joins into "1.4.0 (12)", and
  // does so before the section is opened.
  awaitTask(ErrorCatcher::instance().initCatcher(nullptr, true, Json::object(),
                                                 Json{{"version", "1.4.0"}, {"buildNumber", "12"}}));
  reset("aboutScreen");
  auto* page = qobject_cast<AboutPageX*>(home->page());
  ASSERT_NE(page, nullptr);
  QStringList labels;
  for (AboutRow* row : page->rows()) labels << row->label();
  // Comparing whole lists also fixes the order and the number of the rows.
  EXPECT_EQ(labels, QStringList({"Website", "Support Email", "Twitter/X account", "Discord server", "GitHub", "Docs",
                                 "App Version", "FFmpeg", "ImageMagick"}));
  EXPECT_EQ(page->row("App Version")->value(), "1.4.0 (12)");
  EXPECT_EQ(AboutRow::displayValue("https://ffmpeg.org"), "ffmpeg.org");
  EXPECT_EQ(AboutRow::displayValue("hello@tervik.example.org"), "hello@tervik.example.org");

  // Starts from an empty list so that the indexes below match the two clicks.
  openedUrls.clear();
  click(page->row("FFmpeg")->openButton());
  click(page->row("Support Email")->openButton());
  ASSERT_EQ(openedUrls.size(), 2);
  EXPECT_EQ(openedUrls[0], QUrl("https://ffmpeg.org"));
  EXPECT_EQ(openedUrls[1], QUrl("mailto:" + page->row("Support Email")->value()));
  // Every address is the project's own or the programs' sites.
  for (AboutRow* row : page->rows()) {
    if (row->label() == "App Version" || row->label() == "Support Email") continue;
    EXPECT_TRUE(row->value().startsWith("https://")) << row->value().toStdString();
  }
}

TEST(UrlLauncherTest, MailLinksOnlyForEmailAddresses) {
  EXPECT_EQ(UrlLauncher::linkFor("hello@example.org"), QUrl("mailto:hello@example.org"));
  // An "@" inside a web address must not turn it into a mail link.
  EXPECT_EQ(UrlLauncher::linkFor("https://example.org/a@b"), QUrl("https://example.org/a@b"));
  EXPECT_EQ(UrlLauncher::linkFor("https://example.org"), QUrl("https://example.org"));
  EXPECT_FALSE(UrlLauncher::isEmailAddress("1.4.0 (12)"));
}
