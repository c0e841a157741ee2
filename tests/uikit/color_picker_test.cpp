#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "support/wait.h"
#include "uikit/kit_test_support.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker.h"
#include "widgets/color_picker_panel.h"
#include "widgets/color_picker_slider.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/overlay_layer.h"

TEST(ColorPicker, PointerMapsToSaturationAndValueWithinTheArea) {
  const QPointF origin(100, 50);
  const QSizeF size(184, 140);
  const struct {
    QPointF pointer;
    double s;
    double v;
  } cases[] = {
      {{100, 50}, 0, 1},           // top left: white
      {{284, 50}, 1, 1},           // top right: the pure hue
      {{192, 190}, 0.5, 0},        // very bottom: black whatever the saturation
      {{192, 120}, 0.5, 0.5},
      {{400, -30}, 1, 1},          // past the edges: kept within 0..1
      {{-10, 900}, 0, 0},
  };
  for (const auto& c : cases) {
    const auto [s, v] = ColorPicker::saturationValueAt(c.pointer, origin, size);
    EXPECT_DOUBLE_EQ(s, c.s) << c.pointer.x() << "," << c.pointer.y();
    EXPECT_DOUBLE_EQ(v, c.v) << c.pointer.x() << "," << c.pointer.y();
  }
}

TEST(ColorPickerSlider, XMapsToHueUpTo359) {
  const double w = 184;
  EXPECT_DOUBLE_EQ(ColorPickerSlider::hueAt(15, w), 0);
  EXPECT_DOUBLE_EQ(ColorPickerSlider::hueAt(0, w), 0);
  EXPECT_DOUBLE_EQ(ColorPickerSlider::hueAt(w - 15, w), 359);
  EXPECT_DOUBLE_EQ(ColorPickerSlider::hueAt(w + 40, w), 359);
  EXPECT_DOUBLE_EQ(ColorPickerSlider::hueAt(15 + (w - 30) / 2, w), 179.5);
  EXPECT_DOUBLE_EQ(ColorPickerSlider::thumbLeft(0, w), 15);
  EXPECT_DOUBLE_EQ(ColorPickerSlider::thumbLeft(359, w), w - 15);
  EXPECT_EQ(toString(TrackType::hue), QStringLiteral("TrackType.hue"));
}

TEST(ColorPicker, StartsFromTheColourAndReportsDragsAndHue) {
  std::vector<QColor> reported;
  ColorPicker picker(QColor(0xFFFF0000u), [&reported](const QColor& c) { reported.push_back(c); });
  picker.resize(184, 200);
  picker.show();
  EXPECT_DOUBLE_EQ(picker.colorHue(), 0);
  EXPECT_DOUBLE_EQ(picker.colorSaturation(), 1);
  EXPECT_DOUBLE_EQ(picker.colorValue(), 1);
  EXPECT_EQ(picker.area()->size(), QSize(184, 140));
  // A click at the very bottom: black.
  const QPoint bottom(92, 140);
  QTest::mousePress(picker.area(), Qt::LeftButton, {}, bottom);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back().valueF(), 0);
  EXPECT_EQ(reported.back().rgb() & 0xFFFFFF, 0u);
  QTest::mouseRelease(picker.area(), Qt::LeftButton, {}, bottom);
  // A drag to the slider's right end: hue 359.
  picker.slider()->slideEvent(184);
  EXPECT_DOUBLE_EQ(picker.colorHue(), 359);
  EXPECT_NEAR(reported.back().hsvHueF() * 360, 359, 0.5);
}

// A colour given from outside (a typed code) moves the area's thumb and the hue slider to it;
// a grey keeps the slider's hue.
TEST(ColorPicker, FollowsAColourGivenFromOutside) {
  struct Case {
    const char* name;
    QColor given;
    double hue, saturation, value;
  };
  const Case cases[] = {
      {"green", QColor(0, 255, 0), 120, 1, 1},
      {"dark blue", QColor(0, 0, 128), 240, 1, 128.0 / 255},
      {"grey keeps the hue", QColor(128, 128, 128), 30, 0, 128.0 / 255},
  };
  for (const Case& c : cases) {
    ColorPicker picker(QColor::fromHsv(30, 255, 255), [](const QColor&) {});
    picker.resize(184, 200);
    picker.setColor(c.given);
    EXPECT_NEAR(picker.colorHue(), c.hue, 0.5) << c.name;
    EXPECT_NEAR(picker.colorSaturation(), c.saturation, 0.01) << c.name;
    EXPECT_NEAR(picker.colorValue(), c.value, 0.01) << c.name;
    EXPECT_EQ(picker.previousColor(), c.given) << c.name;
  }
}

namespace {

class MyColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = new QWidget;
    provider = std::make_unique<ThemeProvider>(Fh::darkSet(), page);
    provider->resize(810, 620);
    provider->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(provider.get()));
    // Focus changes (a field committing as it loses the focus) need the active window on X.
    provider->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(provider.get()));
  }

  MyColorPicker* makePicker(const QString& value, QPoint at) {
    auto* picker = new MyColorPicker(value, [this](const QString& v) { changes.push_back(v); }, false, page);
    picker->move(at);
    picker->show();
    return picker;
  }

  void choose(MyColorPicker* picker, int index) {
    picker->button()->showButtonMenu();
    const auto layers = OverlayLayer::layersOf(provider.get());
    ASSERT_FALSE(layers.isEmpty());
    auto* menu = qobject_cast<MyPopupMenu*>(layers.last()->content());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries().size(), 2);
    EXPECT_EQ(menu->entries()[0]->value(), QVariant(QStringLiteral("blur")));
    EXPECT_EQ(menu->entries()[1]->value(), QVariant(QStringLiteral("Solid")));
    QTest::qWait(350);
    QWidget* entry = menu->entries()[index];
    kit_test::clickAt(provider.get(), entry->mapTo(provider.get(), entry->rect().center()));
    QTest::qWait(30);
  }

  void commitHex(MyColorPicker* picker, const QString& text) {
    AccentLineEdit* editor = picker->panel()->hexField()->editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }

  QWidget* page = nullptr;
  std::unique_ptr<ThemeProvider> provider;
  std::vector<QString> changes;
};

}  // namespace

TEST(MyColorPickerPlacement, PanelGoesLeftOfTheSwatchAndStaysInTheWindow) {
  const QSize window(810, 620);
  const QSize swatch(64, 30);
  EXPECT_EQ(MyColorPicker::panelPosition(QPoint(500, 100), swatch, window), QPoint(300, 100));
  // Closer to the right edge than its width + 10: one swatch width further left.
  EXPECT_EQ(MyColorPicker::panelPosition(QPoint(740, 100), swatch, window), QPoint(740 - 64 - 200, 100));
  // Near the bottom: the panel ends at the window's bottom.
  EXPECT_EQ(MyColorPicker::panelPosition(QPoint(500, 500), swatch, window), QPoint(300, 620 - 250));
  // Near the left edge: kept 8 inside instead of running out of the window.
  EXPECT_EQ(MyColorPicker::panelPosition(QPoint(40, 100), swatch, window), QPoint(8, 100));
}

TEST_F(MyColorPickerTest, BlurIsHandedOnAtOnce) {
  MyColorPicker* picker = makePicker(QStringLiteral("#3366CC"), QPoint(500, 100));
  choose(picker, 0);
  EXPECT_EQ(changes, std::vector<QString>{"blur"});
  EXPECT_FALSE(picker->isPanelOpen());
}

TEST_F(MyColorPickerTest, SolidColourTakesAtOnceWithTheLastColourShownOnTheSwatch) {
  // A colour picked in one chooser ...
  MyColorPicker* first = makePicker(QStringLiteral("#FF0000"), QPoint(500, 100));
  first->onTap(provider->size());
  commitHex(first, QStringLiteral("#3366CC"));
  ASSERT_EQ(changes, std::vector<QString>{"#3366CC"});
  // ... is what "Solid color" over "blur" takes, before anything is picked in the panel.
  changes.clear();
  MyColorPicker* picker = makePicker(QStringLiteral("blur"), QPoint(500, 300));
  choose(picker, 1);
  ASSERT_TRUE(picker->isPanelOpen());
  EXPECT_EQ(changes, std::vector<QString>{"#3366CC"}) << "the choice takes without a colour being picked";
  EXPECT_EQ(picker->value(), QStringLiteral("#3366CC"));
  EXPECT_EQ(picker->swatchText(), QString()) << "the swatch shows the colour, not \"Blur\"";
  EXPECT_EQ(picker->panel()->hexField()->text(), QStringLiteral("#3366CC"));
  EXPECT_EQ(picker->panel()->geometry(), QRect(QPoint(300, 300), MyColorPicker::kPanelSize));
  // Closing the panel without a pick keeps it.
  kit_test::clickAt(provider.get(), QPoint(50, 500));
  EXPECT_FALSE(picker->isPanelOpen());
  EXPECT_EQ(changes, std::vector<QString>{"#3366CC"});
  EXPECT_EQ(picker->value(), QStringLiteral("#3366CC"));
  // Over a colour it keeps that colour.
  changes.clear();
  MyColorPicker* red = makePicker(QStringLiteral("#FF0000"), QPoint(500, 450));
  choose(red, 1);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(red->panel()->hexField()->text(), QStringLiteral("#FF0000"));
}

TEST_F(MyColorPickerTest, TheSquareAndHueFollowAWholeCodeAsItIsTyped) {
  MyColorPicker* picker = makePicker(QStringLiteral("#FF0000"), QPoint(500, 100));
  picker->onTap(provider->size());
  ASSERT_TRUE(picker->isPanelOpen());
  AccentLineEdit* editor = picker->panel()->hexField()->editor();
  editor->setFocus();
  editor->selectAll();
  ColorPicker* shown = picker->panel()->picker();
  const struct {
    const char* typed;
    double hue;  // where the hue bar stands after it
    double value;  // the square's thumb: 1 at the top, 0 at the bottom
  } steps[] = {{"#00", 0, 1},         {"#00FF", 0, 1},     {"#00FF00", 120, 1},         {"#00FF0", 120, 1},
               {"#00FF00FF", 120, 1}, {"#0000FF", 240, 1}, {"000080", 240, 128.0 / 255}};
  for (const auto& step : steps) {
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(step.typed));
    EXPECT_NEAR(shown->colorHue(), step.hue, 0.5) << step.typed;
    EXPECT_NEAR(shown->colorValue(), step.value, 0.01) << step.typed;
  }
  EXPECT_EQ(changes, (std::vector<QString>{"#00FF00", "#0000FF", "#000080"}))
      << "a whole code is the value as it is typed; a half-typed one is not";
}

// A whole code typed is kept when the panel closes by a click outside it (that click does
// nothing else); a half-typed code is dropped and the colour stays the one before it.
TEST_F(MyColorPickerTest, AWholeCodeTypedIsKeptWhenAClickOutsideClosesThePanel) {
  const struct {
    const char* typed;
    std::vector<QString> kept;
  } cases[] = {
      {"ff0000", {"#FF0000"}},
      {"#00ff00", {"#00FF00"}},
      {"ff00", {}},
      {"0000ff0", {"#0000FF"}},  // a seventh digit after a whole code: the whole code stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    changes.clear();
    MyColorPicker* picker = makePicker(QStringLiteral("#336699"), QPoint(500, 100));
    picker->onTap(provider->size());
    QPointer<ColorPanel> panel = picker->panel();
    ASSERT_TRUE(panel);
    AccentLineEdit* editor = panel->hexField()->editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(c.typed));
    kit_test::clickAt(provider.get(), QPoint(50, 500));
    EXPECT_TRUE(test_support::waitUntil([&] { return ColorPanel::openIn(provider.get()) == nullptr; }));
    EXPECT_EQ(changes, c.kept);
    delete picker;
  }
}

TEST_F(MyColorPickerTest, HexEntryCommitsSixDigitCodesOnlyAndCloses) {
  const struct {
    const char* typed;
    const char* kept;  // what the field takes of it
    std::optional<const char*> code;  // what Enter hands on; none: the last good colour stays
    const char* onTheWay = nullptr;  // a whole code typed before the text is done
  } cases[] = {
      {"abc", "abc", "#AABBCC"},
      {"#80FF0000", "#80FF0000", "#FF0000", "#80FF00"},
      {"f80", "f80", "#FF8800"},
      {"00ff00zz", "00ff00", std::nullopt, "#00FF00"},  // letters that are no hex digits are not taken
      {"xyz", "#FF0000", "#FF0000"},  // nothing of it is taken: the colour it had stays
      {"12345", "12345", std::nullopt},  // five digits are no colour code
      {"#", "#", std::nullopt},
      {"1#2", "12", std::nullopt},
  };
  MyColorPicker* picker = makePicker(QStringLiteral("#FF0000"), QPoint(500, 100));
  for (const auto& c : cases) {
    changes.clear();
    picker->onTap(provider->size());
    ASSERT_TRUE(picker->isPanelOpen()) << c.typed;
    AccentLineEdit* editor = picker->panel()->hexField()->editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(c.typed));
    EXPECT_EQ(editor->text(), QString::fromLatin1(c.kept)) << c.typed;
    std::vector<QString> expected;
    if (c.onTheWay) expected.push_back(QString::fromLatin1(c.onTheWay));
    if (c.code) expected.push_back(QString::fromLatin1(*c.code));
    if (!c.code && !c.onTheWay) {
      // Left another way, it hands on nothing and shows the colour it had again.
      picker->panel()->picker()->area()->setFocus();
      EXPECT_TRUE(changes.empty()) << c.typed;
      EXPECT_EQ(editor->text(), QStringLiteral("#FF0000")) << c.typed;
      ASSERT_TRUE(picker->isPanelOpen()) << c.typed;
      editor->setFocus();
      editor->selectAll();
      QTest::keyClicks(editor, QString::fromLatin1(c.typed));
    }
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(changes, expected) << c.typed;
    EXPECT_FALSE(picker->isPanelOpen()) << "Enter applies the text and closes the panel: " << c.typed;
    QTest::qWait(0);
    EXPECT_EQ(ColorPanel::openIn(provider.get()), nullptr) << c.typed;
  }
}

TEST_F(MyColorPickerTest, PickedColoursGoOutAsCodes) {
  MyColorPicker* picker = makePicker(QStringLiteral("#FF0000"), QPoint(500, 100));
  picker->onTap(provider->size());
  QWidget* area = picker->panel()->picker()->area();
  // Past the top-left corner: saturation 0 and value 1, white.
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(-5, -5));
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), QStringLiteral("#FFFFFF"));
  EXPECT_EQ(picker->panel()->hexField()->text(), QStringLiteral("#FFFFFF")) << "the field follows a pick";
  picker->onTap(provider->size());
  EXPECT_FALSE(picker->isPanelOpen()) << "a second tap closes the open panel";
}

// A typed code that the field commits when it loses the focus moves the square and the hue bar.
TEST_F(MyColorPickerTest, TypedCodeMovesTheSquareAndTheHueBar) {
  MyColorPicker* picker = makePicker(QStringLiteral("#FF0000"), QPoint(500, 100));
  picker->onTap(provider->size());
  ColorPanel* panel = picker->panel();
  AccentLineEdit* editor = panel->hexField()->editor();
  editor->setFocus();
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("#0000FF"));
  panel->picker()->area()->setFocus();
  EXPECT_EQ(changes, std::vector<QString>{"#0000FF"});
  EXPECT_NEAR(panel->picker()->colorHue(), 240, 0.5);
  EXPECT_DOUBLE_EQ(panel->picker()->colorSaturation(), 1);
  EXPECT_EQ(panel->hexField()->text(), QStringLiteral("#0000FF"));
  EXPECT_TRUE(picker->isPanelOpen());
}

namespace {

// A tool page's way with the chooser: every change rebuilds its options, so the chooser that
// opened the panel is deleted and a new one takes its place.
class RebuildingColorHost : public QWidget {
 public:
  explicit RebuildingColorHost(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 810, 620);
    rebuild();
  }
  void rebuild() {
    if (picker) picker->deleteLater();
    picker = new MyColorPicker(
        value,
        [this](const QString& v) {
          value = v;
          rebuild();
        },
        false, this);
    picker->move(500, 100);
    picker->show();
  }
  QString value = QStringLiteral("blur");
  QPointer<MyColorPicker> picker;
};

}  // namespace

// However it was used (a typed code, a pick in the square), the panel of a rebuilt chooser
// closes each way, and leaves nothing on the window.
TEST_F(MyColorPickerTest, PanelOfARebuiltChooserClosesEachWay) {
  enum class Use { typeCode, pickInSquare };
  enum class Way { enter, pressOutside, escape, pageHidden };
  struct Case {
    const char* name;
    Use use;
    Way way;
  };
  const Case cases[] = {
      {"code then Enter", Use::typeCode, Way::enter},
      {"pick then press outside", Use::pickInSquare, Way::pressOutside},
      {"pick then Escape", Use::pickInSquare, Way::escape},
      {"pick then page hidden", Use::pickInSquare, Way::pageHidden},
      {"code then press outside", Use::typeCode, Way::pressOutside},
  };
  for (const Case& c : cases) {
    auto* host = new RebuildingColorHost(page);
    host->show();
    host->picker->onTap(provider->size());
    QPointer<ColorPanel> panel = host->picker->panel();
    ASSERT_TRUE(panel) << c.name;
    if (c.use == Use::typeCode) {
      AccentLineEdit* editor = panel->hexField()->editor();
      editor->setFocus();
      editor->selectAll();
      QTest::keyClicks(editor, QStringLiteral("#336699"));
      if (c.way == Way::enter) {
        QTest::keyClick(editor, Qt::Key_Return);
      } else {
        panel->picker()->area()->setFocus();  // committed on leaving the field
      }
      EXPECT_EQ(host->value, QStringLiteral("#336699")) << c.name;
    } else {
      QTest::mouseClick(panel->picker()->area(), Qt::LeftButton, {}, QPoint(-5, -5));
      EXPECT_EQ(host->value, QStringLiteral("#FFFFFF")) << c.name;
    }
    QTest::qWait(0);  // the rebuild's old chooser goes
    if (c.way != Way::enter) {
      ASSERT_TRUE(panel && panel->isVisible()) << "a change keeps the panel: " << c.name;
      EXPECT_EQ(panel->hexField()->text(), host->value) << c.name;
    }
    switch (c.way) {
      case Way::enter:
        break;
      case Way::pressOutside:
        kit_test::clickAt(provider.get(), QPoint(50, 500));
        break;
      case Way::escape:
        QTest::keyClick(panel->picker()->area(), Qt::Key_Escape);
        break;
      case Way::pageHidden:
        host->hide();
        break;
    }
    EXPECT_TRUE(test_support::waitUntil([&] { return ColorPanel::openIn(provider.get()) == nullptr; })) << c.name;
    EXPECT_TRUE(test_support::waitUntil([&] { return !panel; })) << "deleted: " << c.name;
    delete host;
  }
}

// A whole code typed is the colour the square shows: a text deleted back to no code ("#00") and
// committed with Enter keeps that colour, not the one the panel opened with.
TEST_F(MyColorPickerTest, ACodeDeletedBackToNoCodeKeepsTheLastColourShown) {
  MyColorPicker* picker = makePicker(QStringLiteral("#FF0000"), QPoint(500, 100));
  picker->onTap(provider->size());
  ColorPanel* panel = picker->panel();
  ASSERT_NE(panel, nullptr);
  AccentLineEdit* editor = panel->hexField()->editor();
  editor->setFocus();
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("#00FF00"));
  EXPECT_NEAR(panel->picker()->colorHue(), 120, 0.5) << "the square shows the code typed";
  for (int i = 0; i < 4; ++i) QTest::keyClick(editor, Qt::Key_Backspace);
  ASSERT_EQ(editor->text(), QStringLiteral("#00"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(changes, std::vector<QString>{"#00FF00"});
  EXPECT_NEAR(panel->picker()->colorHue(), 120, 0.5);
  EXPECT_EQ(panel->hexField()->text(), QStringLiteral("#00FF00"));
}
