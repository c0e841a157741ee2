// A click goes where the user aimed it. The click that closes a colour panel does nothing else,
// wherever it lands (a drop area under it opens no file picker, a button is not pressed); a toast
// never takes a click meant for what is beside it: the click closes it and still acts. Clicks go
// through the window's own input, as a user's do.

#include <functional>
#include <memory>
#include <optional>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "support/wait.h"
#include "uikit/kit_test_support.h"
#include "widgets/color_picker_panel.h"
#include "widgets/file_picker.h"
#include "widgets/ir_color_picker.h"
#include "widgets/my_color_picker.h"
#include "widgets/overlay_layer.h"
#include "widgets/toast.h"
#include "widgets/video_file_dropper.h"

namespace {

// A window of the normal size: a button and a drop area on the left, a padding chooser and a
// fill swatch on the right, and a field.
class ClicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_test::ensureCache();
    setFilePickerForTesting([this](const QStringList&) -> std::optional<QStringList> {
      ++pickerOpened;
      return std::nullopt;
    });
    page = new QWidget;
    button = new QPushButton(QStringLiteral("Outputs"), page);
    button->setGeometry(20, 60, 140, 30);
    QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
    dropArea = new VideoFileDropper([](const QStringList&) {}, QStringLiteral("Drop or click to add video files "),
                                    {QStringLiteral("mp4")}, page);
    dropArea->setGeometry(20, 300, 500, 200);
    padding = new MyColorPicker(QStringLiteral("blur"), [](const QString&) {}, false, page);
    padding->move(700, 120);
    fill = new IRColorPicker(QColor(Qt::black), [](const QString&) {}, false, page);
    fill->move(700, 200);
    field = new QLineEdit(page);
    field->setGeometry(20, 120, 200, 30);
    window = std::make_unique<ThemeProvider>(Fh::darkSet(), page);
    window->resize(810, 620);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void TearDown() override { setFilePickerForTesting({}); }

  QPoint centreOf(const QWidget* widget) const { return widget->mapTo(window.get(), widget->rect().center()); }

  std::unique_ptr<ThemeProvider> window;
  QWidget* page = nullptr;
  QPushButton* button = nullptr;
  VideoFileDropper* dropArea = nullptr;
  MyColorPicker* padding = nullptr;
  IRColorPicker* fill = nullptr;
  QLineEdit* field = nullptr;
  int buttonClicks = 0;
  int pickerOpened = 0;
};

enum class Shown { paddingPanel, fillPanel, toast };
enum class Aim { button, dropArea };

}  // namespace

TEST_F(ClicksTest, AClickThatClosesAPanelDoesNothingElseAndAToastLetsItsClickThrough) {
  const struct {
    const char* name;
    Shown shown;
    Aim aim;
    bool acts;  // whether the click does what it was aimed at
  } cases[] = {
      {"padding panel, drop area", Shown::paddingPanel, Aim::dropArea, false},
      {"padding panel, button", Shown::paddingPanel, Aim::button, false},
      {"fill panel, drop area", Shown::fillPanel, Aim::dropArea, false},
      {"fill panel, button", Shown::fillPanel, Aim::button, false},
      {"toast, button", Shown::toast, Aim::button, true},
      {"toast, drop area", Shown::toast, Aim::dropArea, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayHandle toast;
    switch (c.shown) {
      case Shown::paddingPanel:
        padding->choose(QStringLiteral("Solid"));
        break;
      case Shown::fillPanel:
        kit_test::clickAt(window.get(), centreOf(fill));
        break;
      case Shown::toast:
        toast = showErrorMessage(window.get(), QStringLiteral("Something went wrong"));
        break;
    }
    const auto open = [&] { return c.shown == Shown::toast ? toast.isOpen() : ColorPanel::openIn(window.get()) != nullptr; };
    ASSERT_TRUE(open());
    const int clicksBefore = buttonClicks;
    const int pickerBefore = pickerOpened;
    const auto acted = [&] {
      return c.aim == Aim::button ? buttonClicks - clicksBefore : pickerOpened - pickerBefore;
    };
    kit_test::clickAt(window.get(), centreOf(c.aim == Aim::button ? static_cast<QWidget*>(button) : dropArea));
    test_support::settle();  // what the click set going has run
    EXPECT_FALSE(open()) << "the click closes it";
    EXPECT_EQ(acted(), c.acts ? 1 : 0);
    // The next click does what it is aimed at.
    kit_test::clickAt(window.get(), centreOf(c.aim == Aim::button ? static_cast<QWidget*>(button) : dropArea));
    EXPECT_EQ(acted(), c.acts ? 2 : 1);
  }
}

TEST_F(ClicksTest, WhatIsTypedWhileAToastShowsGoesIntoTheField) {
  kit_test::clickAt(window.get(), centreOf(field));
  ASSERT_TRUE(field->hasFocus());
  for (const char key : {'a', 'b'}) QTest::keyClick(window->windowHandle(), key);
  const OverlayHandle toast = showErrorMessage(window.get(), QStringLiteral("File not found!"));
  for (const char key : {'c', 'd'}) QTest::keyClick(window->windowHandle(), key);
  EXPECT_TRUE(toast.isOpen());
  EXPECT_EQ(field->text(), QStringLiteral("abcd"));
  EXPECT_TRUE(field->hasFocus());
  toast.close();
  EXPECT_TRUE(field->hasFocus());
}
