/*
 * Checks how the window grows for the editors and returns afterwards, and how bar colours depend
 * on whether the window can be translucent. The size functions take no window: they work through
 * the test host, which must exist before they are called. They are coroutines, so each test blocks
 * on them before it reads the geometry. An editor call and the later `toNormalSize` belong
 * together, because the way back depends on the geometry the user had before. Translucency is
 * shared by all tests in the process, so a guard resets it.
 */
#include <memory>
#include <optional>

#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "engine/engine_test_host.h"
#include "providers/theme_provider.h"
#include "utils/window.h"
#include "widgets/my_sliver_navigation_bar.h"

namespace {

// A top-level window started as the host starts the real one: 810 by 620, minimum and maximum
// the same, served by the window-management plug-in.
class WindowSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->setGeometry(200, 150, 810, 620);
    window->setMinimumSize(kNormalWindowSize);
    window->setMaximumSize(kNormalWindowSize);
    window->show();
    // A failed assertion in `SetUp` makes GoogleTest skip the test body, so no test runs against a
    // window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    host = std::make_unique<EngineTestHost>(window.get());
  }
  // The host was given a plain pointer to the window, so it is destroyed first.
  void TearDown() override { host.reset(); }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<EngineTestHost> host;
};

}  // namespace

TEST(WindowSizes, CentredBoundsKeepTheCentre) {
  // Half of the growth goes to each side: 200 - (900 - 810) / 2 = 155 and 150 - (680 - 620) / 2 =
  // 120.
  EXPECT_EQ(centredBounds(QRect(200, 150, 810, 620), QSize(900, 680)), QRect(155, 120, 900, 680));
  EXPECT_EQ(centredBounds(QRect(200, 150, 810, 620), QSize(1000, 730)), QRect(105, 95, 1000, 730));
  EXPECT_EQ(centredBounds(QRect(155, 120, 900, 680), QSize(810, 620)), QRect(200, 150, 810, 620));
  // Not clamped to the screen.
  EXPECT_EQ(centredBounds(QRect(0, 0, 810, 620), QSize(1000, 730)), QRect(-95, -55, 1000, 730));
}

TEST_F(WindowSizeTest, NormalSizeOnANormalWindowKeepsItsPlace) {
  // The size is already right, so nothing may shift.
  QCoro::waitFor(toNormalSize());
  EXPECT_EQ(window->geometry(), QRect(200, 150, 810, 620));
  EXPECT_EQ(window->minimumSize(), kNormalWindowSize);
  EXPECT_EQ(window->maximumSize(), kNormalWindowSize);
}

TEST_F(WindowSizeTest, EditorSizesGrowAroundTheCentreAndComeBack) {
  const struct {
    QCoro::Task<void> (*grow)();
    QSize size;
  } cases[] = {{&toTrimEditorSize, kTrimEditorWindowSize}, {&toVideoEditorSize, kVideoEditorWindowSize}};
  // Both editors use the same window, so the second round also proves that the first one left
  // nothing behind.
  for (const auto& c : cases) {
    QCoro::waitFor(c.grow());
    EXPECT_EQ(window->size(), c.size) << "the maximum moves with the minimum, so the window can grow";
    EXPECT_EQ(window->minimumSize(), c.size);
    EXPECT_EQ(window->maximumSize(), c.size);
    // Both sizes grow by even amounts, so the integer centre can stay exactly the same.
    EXPECT_EQ(window->geometry().center(), QRect(200, 150, 810, 620).center());
    QCoro::waitFor(toNormalSize());
    EXPECT_EQ(window->geometry(), QRect(200, 150, 810, 620));
    EXPECT_EQ(window->minimumSize(), kNormalWindowSize);
    EXPECT_EQ(window->maximumSize(), kNormalWindowSize);
  }
}

TEST_F(WindowSizeTest, AMovedWindowGrowsAroundItsOwnCentre) {
  window->move(300, 200);
  QTest::qWait(10);
  // Reads back where the window really is instead of assuming that the move was carried out to the
  // pixel.
  const QRect before = window->geometry();
  QCoro::waitFor(toTrimEditorSize());
  EXPECT_EQ(window->geometry().center(), before.center());
  // Half the growth on each axis: (900 - 810) / 2 = 45 and (680 - 620) / 2 = 30.
  EXPECT_EQ(window->geometry().topLeft(), before.topLeft() - QPoint(45, 30));
}

// The window is the user's: an editor that needs more room grows it around its centre, never
// shrinks it, and on closing gives back exactly what the user had; a move or a resize the user
// made while the editor was open stays.
TEST_F(WindowSizeTest, EditorsKeepTheWindowAsTheUserLeftIt) {
  struct Case {
    const char* name;
    QRect user;
    QCoro::Task<void> (*open)();
    QRect duringEditor;
    std::optional<QRect> userChange;  // what the user does while the editor is open
    QRect after;
  };
  // Each axis grows only if it is too small: 1300 x 640 keeps its width, gains 40 in height and
  // moves up by 20. Odd growth drops the half pixel: 811 to 900 adds 89, so x goes from 201 to
  // 157. A move made meanwhile carries over, (100, 50) on top of (200, 150) giving (300, 200),
  // while a resize replaces the old size altogether.
  const Case cases[] = {
      {"large window, trim editor", QRect(50, 40, 1300, 900), &toTrimEditorSize, QRect(50, 40, 1300, 900), std::nullopt,
       QRect(50, 40, 1300, 900)},
      {"large window, video editor", QRect(50, 40, 1300, 900), &toVideoEditorSize, QRect(50, 40, 1300, 900),
       std::nullopt, QRect(50, 40, 1300, 900)},
      {"wide but low window", QRect(50, 40, 1300, 640), &toTrimEditorSize, QRect(50, 20, 1300, 680), std::nullopt,
       QRect(50, 40, 1300, 640)},
      {"odd size", QRect(201, 151, 811, 621), &toTrimEditorSize, QRect(157, 122, 900, 680), std::nullopt,
       QRect(201, 151, 811, 621)},
      {"moved meanwhile", QRect(200, 150, 810, 620), &toTrimEditorSize, QRect(155, 120, 900, 680),
       QRect(255, 170, 900, 680), QRect(300, 200, 810, 620)},
      {"resized meanwhile", QRect(200, 150, 810, 620), &toTrimEditorSize, QRect(155, 120, 900, 680),
       QRect(155, 120, 1000, 700), QRect(155, 120, 1000, 700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user's size, as a window manager that lets the window be resized gives it.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Qt limits a geometry to the maximum size, so this works only after the maximum has been
    // lifted.
    window->setGeometry(c.user);
    QCoro::waitFor(c.open());
    EXPECT_EQ(window->geometry(), c.duringEditor);
    EXPECT_GE(window->width(), window->minimumWidth());
    EXPECT_GE(window->height(), window->minimumHeight());
    if (c.userChange) {
      // The editor may have set a maximum again, which would cut off the user's larger size.
      window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      window->setGeometry(*c.userChange);
    }
    QCoro::waitFor(toNormalSize());
    EXPECT_EQ(window->geometry(), c.after);
    // The minimum returns to normal in every case, even where the window itself stays larger.
    EXPECT_EQ(window->minimumSize(), kNormalWindowSize);
  }
}

namespace {

// Puts the window's translucency back for the next test.
class TranslucencyGuard {
 public:
  explicit TranslucencyGuard(bool translucent) { setWindowIsTranslucent(translucent); }
  // Sets translucent, not the value found before, so the other tests can count on translucent as
  // the resting state.
  ~TranslucencyGuard() { setWindowIsTranslucent(true); }
};

}  // namespace

TEST(WindowTranslucency, ANavigationBarIsOpaqueWhereTheWindowCannotBeTranslucent) {
  struct Case {
    std::optional<QRgb> given;  // none: the toolkit's default bar colour
    bool translucentWindow;
    bool blurs;
  };
  // A bar blurs only if both its colour and the window let something through. 0xFE is the alpha
  // just below opaque and still counts as translucent; 0xFF never blurs. The default colour must
  // be translucent itself for the first row to hold.
  const Case cases[] = {
      {std::nullopt, true, true},   {std::nullopt, false, false}, {0xFE123456, true, true},
      {0xFE123456, false, false},   {0xFF123456, true, false},    {0xFF123456, false, false},
  };
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (set->isDark() ? "dark " : "light ") << (c.given ? *c.given : 0)
                                      << (c.translucentWindow ? " translucent" : " opaque"));
      // Set before the bar is built and reset at the end of each round, so no case sees the
      // setting of another.
      TranslucencyGuard guard(c.translucentWindow);
      MySliverNavigationBar::Params params;
      params.leading = new QWidget;
      params.largeTitle = new QWidget;
      if (c.given) params.backgroundColor = ThemedColor(QColor::fromRgba(*c.given));
      ThemeProvider holder(*set, new MySliverNavigationBar(params));
      // The holder took the bar as its content, so it is looked up there.
      auto* bar = holder.findChild<MySliverNavigationBar*>();
      const QColor expected = c.given ? QColor::fromRgba(*c.given) : MySliverNavigationBar::defaultBackgroundColor(*set);
      const QColor resolved = bar->resolvedBackgroundColor();
      EXPECT_EQ(resolved.rgb(), expected.rgb()) << "the same colour, only its opacity changes";
      // Without blur the alpha must be 255, whether the colour was opaque already or the window
      // forces it.
      EXPECT_EQ(resolved.alpha(), c.blurs ? expected.alpha() : 255);
      EXPECT_EQ(bar->drawsBlur(), c.blurs);
    }
  }
}

TEST_F(WindowSizeTest, WindowEffectsLearnWhetherTheWindowCanBeTranslucent) {
  // The offscreen platform has no compositor: the window is opaque there.
  TranslucencyGuard guard(true);
  QCoro::waitFor(setWindowEffects(QColor(0xFF1E1E1E)));
  EXPECT_FALSE(windowIsTranslucent());
}
