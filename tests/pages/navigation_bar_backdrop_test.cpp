#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/theme_provider.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/text_label.h"

namespace {

using pages_test::Window;

// A row that paints itself in one colour, as a progress bar repaints its row in place.
QWidget* row(QColor color, int height = 40) {
  auto* w = new QWidget;
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, color);
  w->setPalette(palette);
  w->setFixedHeight(height);
  return w;
}

// A page with the toolkit's translucent bar over a column of rows; `column` gets the rows.
struct Page {
  SliverScrollView* view = new SliverScrollView;
  MySliverNavigationBar* bar = nullptr;
  QWidget* column = new QWidget;
  QVBoxLayout* rows = new QVBoxLayout(column);
  std::unique_ptr<Window> window;

  explicit Page(const Fh& set = Fh::darkSet()) {
    MySliverNavigationBar::Params params;
    params.leading = new TextLabel("Outputs", TextStyle{28, 700, -1, std::nullopt}, [](const Fh& s) { return s.text; });
    params.largeTitle =
        new TextLabel("History", TextStyle{17, 400, -1, std::nullopt}, [](const Fh& s) { return s.text; });
    bar = new MySliverNavigationBar(params);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < 40; ++i) rows->addWidget(row(i % 2 ? QColor(0xFFC04040) : QColor(0xFF4040C0)));
    view->setNavigationBar(bar);
    view->setEntries({{column, QMarginsF(), false}});
    window = std::make_unique<Window>(view, QSize(610, 560), set);
    view->setScrollOffset(200);  // rows under the bar
    settle();
  }

  // Serves the repaints the change asked for.
  void settle() const {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    bar->grab();  // a paint of the bar, as the window's next frame would make
  }
  QWidget* rowAt(int index) const { return rows->itemAt(index)->widget(); }
};

}  // namespace

TEST(NavigationBarBackdrop, ARowRepaintingInPlaceUnderTheBarKeepsTheBlur) {
  pages_test::ensureCache();
  Page page;
  ASSERT_TRUE(page.bar->drawsBlur());
  const int made = page.bar->backdropRenderCount();
  ASSERT_GT(made, 0);
  // A progress sample repaints the row under the bar, and with it the bar, many times a second.
  for (int i = 0; i < 30; ++i) {
    for (int r = 0; r < 8; ++r) page.rowAt(r)->update();
    page.view->relayout();  // the page lays itself out again after each status, unchanged
    page.settle();
  }
  EXPECT_EQ(page.bar->backdropRenderCount(), made);
}

TEST(NavigationBarBackdrop, WhatChangesUnderTheBarMakesTheBlurAgain) {
  pages_test::ensureCache();
  struct Case {
    const char* name;
    std::function<void(Page&)> change;
  };
  const Case cases[] = {
      {"scroll", [](Page& p) { p.view->setScrollOffset(260); }},
      {"resize", [](Page& p) { p.window->root()->resize(700, 560); }},
      {"row added", [](Page& p) { p.rows->insertWidget(0, row(QColor(0xFF40C040))); }},
      {"row removed", [](Page& p) { delete p.rowAt(3); }},
      {"row hidden", [](Page& p) { p.rowAt(3)->hide(); }},
      {"colour set", [](Page& p) { ThemeProvider::providerOf(p.bar)->rebuild(Fh::lightSet()); }},
      {"asked", [](Page& p) { p.bar->invalidateBackdrop(); }},
  };
  for (const Case& c : cases) {
    Page page;
    const int made = page.bar->backdropRenderCount();
    c.change(page);
    page.view->relayout();
    page.settle();
    EXPECT_GT(page.bar->backdropRenderCount(), made) << c.name;
  }
}

TEST(NavigationBarBackdrop, TheKeptBlurLooksLikeAFreshOne) {
  pages_test::ensureCache();
  Page page;
  page.view->setScrollOffset(230);
  page.settle();
  for (int r = 0; r < 8; ++r) page.rowAt(r)->update();
  page.settle();
  const QImage kept = page.bar->grab().toImage();
  page.bar->invalidateBackdrop();
  const QImage fresh = page.bar->grab().toImage();
  EXPECT_EQ(kept, fresh);
}

TEST(NavigationBarBackdrop, AnOpaqueBarMakesNoBlur) {
  pages_test::ensureCache();
  Page page;
  page.bar->setBackgroundColor(ThemedColor(QColor(0xFF202020)));
  const int made = page.bar->backdropRenderCount();
  page.view->setScrollOffset(260);
  page.settle();
  EXPECT_FALSE(page.bar->drawsBlur());
  EXPECT_EQ(page.bar->backdropRenderCount(), made);
}
