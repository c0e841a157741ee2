/*
 * Checks the two colour sets, the theme data made from them, the style that stock Qt controls get,
 * and how a theme change reaches widgets. A provider is itself a widget: controls are created as
 * its children, which gives them its style and lets them find its colour set through the widget
 * tree. Change notices to widgets are posted events, so a test has to flush the event queue before
 * it counts them.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "theme.h"
#include "widgets/app_style.h"

// Alpha is opacity x 255, rounded. 0.7 gives 178.5 and so 179 (0xB3), where cutting off or
// rounding to even would give 178; 0.5 gives 127.5 and so 128 (0x80).
TEST(Theme, OpacityRuleRoundsHalvesAwayFromZero) {
  const struct {
    double opacity;
    int alpha;
  } cases[] = {{0.4, 0x66}, {0.5, 0x80}, {0.6, 0x99}, {0.7, 0xB3}, {0.8, 0xCC}, {0.2, 51}, {1.0, 255}, {0, 0}};
  for (const auto& c : cases) {
    const QColor color = withOpacity(QColor(0x12, 0x34, 0x56), c.opacity);
    EXPECT_EQ(color.alpha(), c.alpha) << c.opacity;
    // `rgb()` reports its alpha byte as 0xFF whatever the colour's alpha is, so the mask leaves
    // just the three channels to compare.
    EXPECT_EQ(color.rgb() & 0xFFFFFF, 0x123456u);
  }
}

TEST(Theme, ColourSetsHoldTheFixedValues) {
  const Fh& dark = Fh::darkSet();
  EXPECT_EQ(dark.background.rgba(), 0xFF1E1E1Eu);
  EXPECT_EQ(dark.border.rgba(), 0xFF373232u);
  EXPECT_EQ(dark.secondaryText.rgba(), 0xFF909191u);
  EXPECT_EQ(dark.text.rgba(), 0xFFDFDFDFu);
  EXPECT_EQ(dark.surface.rgba(), 0xFF2A2A2Au);
  EXPECT_EQ(dark.window.rgba(), 0xFF282A2Au);
  EXPECT_TRUE(dark.isDark());
  const Fh& light = Fh::lightSet();
  EXPECT_EQ(light.background.rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(light.border.rgba(), 0xFFE6E6E6u);
  EXPECT_EQ(light.secondaryText.rgba(), 0xFF9F9F9Fu);
  EXPECT_EQ(light.text.rgba(), 0xFF000000u);
  EXPECT_EQ(light.surface.rgba(), 0xFFF4F4F4u);
  EXPECT_EQ(light.window.rgba(), 0xFFFFFFFFu);
  EXPECT_FALSE(light.isDark());
}

// 0.8 x 255 = 204 = 0xCC, put on the set's window colour with its channels unchanged. The
// background colour stays opaque.
TEST(Theme, WindowColourIsWindowAtEightyPercent) {
  ThemeProvider dark(Fh::darkSet());
  ThemeProvider light(Fh::lightSet());
  EXPECT_EQ(Fh::windowColor(&dark).rgba(), 0xCC282A2Au);
  EXPECT_EQ(Fh::windowColor(&light).rgba(), 0xCCFFFFFFu);
  EXPECT_EQ(Fh::getBgColor(&light).rgba(), 0xFFFFFFFFu);
}

TEST(Theme, ThemeDataSwitchesOffTintsAndUsesTheAccent) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    ThemeProvider provider(*set);
    const ThemeData data = set->getThemeData(&provider);
    // The tints are switched off by full transparency, so only alpha matters and the other
    // channels are left open.
    EXPECT_EQ(data.highlightColor.alpha(), 0);
    EXPECT_EQ(data.splashColor.alpha(), 0);
    EXPECT_EQ(data.hoverColor.alpha(), 0);
    EXPECT_EQ(data.cursorColor.rgba(), kAccentColor);
    EXPECT_EQ(data.selectionColor.rgba(), kAccentColor);
    EXPECT_EQ(data.sliderActiveTrackColor.rgba(), kAccentColor);
    // The accent is the same in both sets, while these colours must follow the set in use; the
    // loop over both sets catches a value fixed to one of them.
    EXPECT_EQ(data.sliderInactiveTrackColor, set->border);
    EXPECT_EQ(data.sliderThumbColor, set->text);
    EXPECT_EQ(data.sliderTrackHeight, 2);
    EXPECT_EQ(data.sliderThumbRadius, 4);
    EXPECT_EQ(data.scrollbarThickness, 4);
    EXPECT_TRUE(data.scrollbarTrackVisible);
    EXPECT_EQ(data.scrollbarThumbColor, set->secondaryText);
    EXPECT_EQ(data.scrollbarTrackColor, set->surface);
    EXPECT_EQ(data.popupMenuColor, set->surface);
    EXPECT_EQ(data.popupMenuRadius, 12);
    EXPECT_EQ(data.brightness, set->brightness);
    // The accent must also be in the provider's own palette, since Qt child widgets inherit their
    // palette from the parent.
    EXPECT_EQ(provider.palette().color(QPalette::Highlight).rgba(), kAccentColor);
  }
}

// Without arrow buttons the slider has the full 200 pixels to move in. Its length is the page's
// share of the whole range: 200 x 100 / (300 + 100) = 50.
TEST(Theme, StyleGivesScrollbarsFourWideWithoutArrows) {
  ThemeProvider provider(Fh::darkSet());
  auto* bar = new QScrollBar(Qt::Vertical, &provider);
  bar->setRange(0, 300);
  bar->setPageStep(100);
  bar->resize(bar->sizeHint().width(), 200);
  EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar), 4);
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Vertical;
  option.minimum = 0;
  option.maximum = 300;
  option.pageStep = 100;
  option.sliderPosition = 0;
  option.rect = QRect(0, 0, 4, 200);
  EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
  EXPECT_EQ(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar),
            QRect(0, 0, 4, 50));
}

TEST(Theme, StockControlsGetNoHoverTint) {
  ThemeProvider provider(Fh::darkSet());
  auto* slider = new QSlider(Qt::Horizontal, &provider);
  // Qt polishes a widget when it is first shown. This one is never shown, so polishing is forced
  // to let the style do its work before the check.
  slider->ensurePolished();
  EXPECT_FALSE(slider->testAttribute(Qt::WA_Hover));
}

// A missing setting means dark, while a stored value that isn't exactly "dark" means light,
// including another case or another type.
TEST(AppThemeProvider, StoredSettingSelectsTheSet) {
  EXPECT_TRUE(AppThemeProvider(QVariant()).colorSet().isDark());
  EXPECT_TRUE(AppThemeProvider(QVariant(QStringLiteral("dark"))).colorSet().isDark());
  EXPECT_FALSE(AppThemeProvider(QVariant(QStringLiteral("light"))).colorSet().isDark());
  EXPECT_FALSE(AppThemeProvider(QVariant(QStringLiteral("Dark"))).colorSet().isDark());
  EXPECT_FALSE(AppThemeProvider(QVariant(42)).colorSet().isDark());
}

TEST(AppThemeProvider, ToggleTwiceReturnsWithANotificationEachTime) {
  AppThemeProvider provider(QVariant(QStringLiteral("dark")));
  QSignalSpy spy(&provider, &AppThemeProvider::changed);
  provider.toggleTheme();
  EXPECT_FALSE(provider.colorSet().isDark());
  provider.toggleTheme();
  EXPECT_TRUE(provider.colorSet().isDark());
  EXPECT_EQ(spy.count(), 2);
}

namespace {

// Counts the theme events that reach it and passes each one on to `QWidget`.
class Dependant : public QWidget {
 public:
  using QWidget::QWidget;
  int themeEvents = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == ThemeProvider::themeChangedEventType()) ++themeEvents;
    return QWidget::event(e);
  }
};

}  // namespace

TEST(ThemeProvider, OnlyABrightnessChangeRebuildsDependants) {
  ThemeProvider provider(Fh::darkSet());
  auto* view = new Dependant(&provider);
  auto* outsider = new Dependant(&provider);
  // Reading the set through `of` is what registers the view as a dependant. The outsider has the
  // same parent but never reads it, so it must get no event.
  EXPECT_TRUE(ThemeProvider::of(view).isDark());
  QSignalSpy spy(&provider, &ThemeProvider::colorSetChanged);

  // The brightness stays the same, so neither the signal nor an event may follow, even after the
  // queue is flushed.
  provider.rebuild(Fh::darkSet());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(view->themeEvents, 0);
  EXPECT_EQ(spy.count(), 0);

  provider.rebuild(Fh::lightSet());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(view->themeEvents, 1);
  EXPECT_EQ(outsider->themeEvents, 0) << "only views that read the set depend on it";
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(ThemeProvider::of(view).isDark());
  EXPECT_TRUE(ThemeProvider::updateShouldNotify(Fh::darkSet(), Fh::lightSet()));
  EXPECT_FALSE(ThemeProvider::updateShouldNotify(Fh::lightSet(), Fh::lightSet()));
}

TEST(ThemeProvider, OverlayOnTheWindowFindsTheHolderInside) {
  QWidget window;
  // The provider is a child of the window and the overlay is its sibling, so climbing the
  // overlay's parents alone would miss it; the lookup must also search inside the window.
  auto* provider = new ThemeProvider(Fh::lightSet(), new QWidget, &window);
  auto* overlay = new QWidget(&window);
  EXPECT_EQ(ThemeProvider::providerOf(overlay), provider);
  EXPECT_FALSE(ThemeProvider::of(overlay).isDark());
  // A widget with no provider around it falls back to the dark set.
  QWidget lonely;
  EXPECT_TRUE(ThemeProvider::of(&lonely).isDark());
}
