// The menus, chips and buttons of the video and image tools follow their options in every view of
// them: a format chosen from its menu, a speed chip, a flip or a rotate button clicked, on the page
// or in a file's open panel, builds no widget; a change on the page shows in the open panel of a
// file without a value of its own, and a change in one file's panel stays with that file. Clicked
// through the window's own input, as a user does.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <QPointer>
#include <QSize>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "screens/image/image_compressor.h"
#include "screens/video/flip_rotate_controls.h"
#include "screens/video/video_audio_extractor.h"
#include "screens/video/video_change_speed.h"
#include "screens/video/video_compressor.h"
#include "screens/video/video_flip_rotate.h"
#include "support/open_menu.h"
#include "support/widgets_made.h"
#include "support/window_input.h"
#include "theme.h"
#include "widgets/hover_icon_button.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_page.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/popup_menus/value_menu.h"
#include "widgets/text_label.h"

namespace {

using namespace pages_test;
using test_support::clickThrough;
using test_support::settle;
using test_support::WidgetsMade;

// The tool whose views are checked.
enum class ControlsTool { extractorFormat, compressorFormat, imageCompressorFormat, speed, flip, rotation };
// Where the user changes it: the page's rows, or the open panel of the first file.
enum class ControlsView { page, panel };

struct ControlsViewsCase {
  const char* name;
  ControlsTool tool;
  ControlsView view;
};

void PrintTo(const ControlsViewsCase& c, std::ostream* os) { *os << c.name; }

// The shown menu named `name` under `holder`.
ValueMenu* controlsMenu(const QWidget* holder, const QString& name) {
  if (!holder) return nullptr;
  for (ValueMenu* menu : holder->findChildren<ValueMenu*>(name)) {
    if (menu->isVisible()) return menu;
  }
  return nullptr;
}

// The flip / rotate controls under `holder`.
FlipRotateControls* controlsFlipRotate(const QWidget* holder) {
  return holder ? holder->findChild<FlipRotateControls*>(QStringLiteral("flipRotateControls")) : nullptr;
}

// The value `holder` shows of `tool`'s option: "on" or "off" for the horizontal flip (its button
// on the accent or not), the degrees of the rotation (with its label), the lit chip of a row of
// chips, else the menu's value.
std::optional<QString> controlsShown(ControlsTool tool, const QWidget* holder, const QString& menuName) {
  if (!holder) return std::nullopt;
  if (tool == ControlsTool::flip || tool == ControlsTool::rotation) {
    FlipRotateControls* controls = controlsFlipRotate(holder);
    if (!controls) return std::nullopt;
    if (tool == ControlsTool::flip) {
      auto* button = controls->findChild<HoverIconButton*>(QStringLiteral("flipHorizontal"));
      const bool lit = button && button->currentFill() == QColor::fromRgba(kAccentColor);
      if (lit != controls->flipHorizontal()) return std::nullopt;  // the button shows another value
      return QString::fromLatin1(lit ? "on" : "off");
    }
    auto* label = controls->findChild<QWidget*>(QStringLiteral("rotateGroup"))->findChild<TextLabel*>();
    if (!label || label->label() != FlipRotateControls::rotateLabel(controls->rotation())) return std::nullopt;
    return QString::number(controls->rotation());
  }
  const QList<MyChip*> chips = holder->findChildren<MyChip*>();
  if (!chips.isEmpty()) {
    std::optional<QString> lit;
    for (MyChip* chip : chips) {
      if (!chip->isSelected()) continue;
      if (lit) return std::nullopt;  // two lit: no one value
      lit = chip->value();
    }
    return lit;
  }
  ValueMenu* menu = controlsMenu(holder, menuName);
  return menu ? std::optional<QString>(menu->value()) : std::nullopt;
}

class ControlsViews : public PagesTest, public ::testing::WithParamInterface<ControlsViewsCase> {
 protected:
  void TearDown() override {
    _window.reset();
    PagesTest::TearDown();
  }

  // The tool's page over two inputs in a shown, active window, both files' panels open.
  bool openPage() {
    switch (GetParam().tool) {
      case ControlsTool::extractorFormat:
        _page = videoPage<VideoAudioExtractor>("videoAudioExtractor");
        break;
      case ControlsTool::compressorFormat:
        _page = videoPage<VideoCompressor>("videoCompressor");
        break;
      case ControlsTool::speed:
        _page = videoPage<VideoChangeSpeed>("videoChangeSpeed");
        break;
      case ControlsTool::flip:
      case ControlsTool::rotation:
        _page = videoPage<VideoFlipRotate>("videoFlipRotate");
        break;
      case ControlsTool::imageCompressorFormat:
        provider().inputImages[QStringLiteral("imageCompressor")] = {image(QStringLiteral("/in/first.jpg")),
                                                                     image(QStringLiteral("/in/second.jpg"))};
        _page = new ImageCompressor(&provider(), nullptr);
        break;
    }
    _window = std::make_unique<Window>(_page, QSize(900, 1200), Fh::darkSet(), &provider());
    return openTwoPanels(*_window, _page, _tiles);
  }

  QWidget* rows() const { return _page->page()->optionsColumn(); }
  InputFileTile* tile(int i) const { return _tiles[i]; }
  QWidget* panel(int i) const { return _tiles[i]->optionsPanel(); }
  QWidget* changedView() const { return GetParam().view == ControlsView::page ? rows() : panel(0); }

  // The menu's name in the views (the speed's in a panel; the page has chips).
  QString menuName() const {
    return GetParam().tool == ControlsTool::speed ? QStringLiteral("speedMenu") : QStringLiteral("formatMenu");
  }
  QString oldValue() const {
    switch (GetParam().tool) {
      case ControlsTool::extractorFormat:
        return QStringLiteral("mp3");
      case ControlsTool::compressorFormat:
      case ControlsTool::imageCompressorFormat:
        return QStringLiteral("copy");
      case ControlsTool::speed:
        return QStringLiteral("1x");
      case ControlsTool::flip:
        return QStringLiteral("off");
      case ControlsTool::rotation:
        return QStringLiteral("0");
    }
    return {};
  }
  QString newValue() const {
    switch (GetParam().tool) {
      case ControlsTool::extractorFormat:
        return QStringLiteral("wav");
      case ControlsTool::compressorFormat:
        return QStringLiteral("mkv");
      case ControlsTool::imageCompressorFormat:
        return QStringLiteral("webp");
      case ControlsTool::speed:
        return QStringLiteral("1.5x");
      case ControlsTool::flip:
        return QStringLiteral("on");
      case ControlsTool::rotation:
        return QStringLiteral("90");
    }
    return {};
  }

  // The tool-wide value (file -1) or the file's own one.
  std::optional<QString> stored(int file) {
    switch (GetParam().tool) {
      case ControlsTool::extractorFormat:
        return file < 0 ? provider().tool<AudioExtractorTasks>()->defaults.format
                        : videoInput(file)->audioExtractorOptions.format;
      case ControlsTool::compressorFormat:
        return file < 0 ? provider().tool<VideoCompressorTasks>()->defaults.formatConvertTo
                        : videoInput(file)->compressorOptions.formatConvertTo;
      case ControlsTool::speed:
        return file < 0 ? provider().tool<VideoChangeSpeedTasks>()->defaults.speed
                        : videoInput(file)->changeSpeedOptions.speed;
      case ControlsTool::imageCompressorFormat:
        return file < 0 ? provider().tool<ImageCompressorTasks>()->defaults.format
                        : provider().inputImages["imageCompressor"].at(file)->compressorOptions.format;
      case ControlsTool::flip: {
        const std::optional<bool> flip = file < 0 ? provider().tool<FlipRotateTasks>()->defaults.flipHorizontal
                                                  : videoInput(file)->videoFlipRotateOptions.flipHorizontal;
        return flip ? std::optional<QString>(QString::fromLatin1(*flip ? "on" : "off")) : std::nullopt;
      }
      case ControlsTool::rotation: {
        const std::optional<int> degrees = file < 0 ? provider().tool<FlipRotateTasks>()->defaults.rotation
                                                    : videoInput(file)->videoFlipRotateOptions.rotation;
        return degrees ? std::optional<QString>(QString::number(*degrees)) : std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Readies the change in the view: the menu opened, its row found; or the chip or the button
  // found.
  QWidget* prepare(QWidget* view) {
    QWidget* target = nullptr;
    if (GetParam().tool == ControlsTool::flip || GetParam().tool == ControlsTool::rotation) {
      FlipRotateControls* controls = controlsFlipRotate(view);
      if (!controls) return nullptr;
      target = controls->findChild<HoverIconButton*>(
          QString::fromLatin1(GetParam().tool == ControlsTool::flip ? "flipHorizontal" : "rotateRight"));
    } else if (GetParam().tool == ControlsTool::speed && GetParam().view == ControlsView::page) {
      for (MyChip* chip : view->findChildren<MyChip*>()) {
        if (chip->value() == newValue()) target = chip;
      }
    } else {
      ValueMenu* menu = controlsMenu(view, menuName());
      if (!menu || !clickThrough(menu->button())) return nullptr;
      target = test_support::openMenuEntry(_window->root(), newValue());
    }
    settle();
    return target;
  }

 private:
  template <class Page>
  InputToolPage* videoPage(const char* screen) {
    provider().inputVideos[QString::fromLatin1(screen)] = {video(QStringLiteral("/in/first.mp4")),
                                                           video(QStringLiteral("/in/second.mp4"))};
    _screen = QString::fromLatin1(screen);
    return new Page(&provider(), nullptr);
  }
  std::shared_ptr<InputVideo> videoInput(int file) { return provider().inputVideos[_screen].at(file); }

  QString _screen;
  InputToolPage* _page = nullptr;
  std::unique_ptr<Window> _window;
  InputFileTile* _tiles[2] = {nullptr, nullptr};
};

// The change builds no widget anywhere, and every view of the same options follows: from the
// page, the open panels of files without a value of their own show it; from the first file's
// panel, only that file has it and the page and the other file's panel keep the tool's value.
TEST_P(ControlsViews, AChangeBuildsNoWidgetAndEveryViewFollows) {
  const ControlsViewsCase& c = GetParam();
  ASSERT_TRUE(openPage());
  ASSERT_EQ(controlsShown(GetParam().tool, rows(), menuName()), oldValue());
  ASSERT_EQ(controlsShown(GetParam().tool, panel(0), menuName()), oldValue());
  ASSERT_EQ(controlsShown(GetParam().tool, panel(1), menuName()), oldValue());
  const QPointer<QWidget> shownPanel = panel(0);
  QWidget* target = prepare(changedView());
  ASSERT_NE(target, nullptr);

  const WidgetsMade made;
  ASSERT_TRUE(clickThrough(target));
  const int file = c.view == ControlsView::page ? -1 : 0;
  ASSERT_TRUE(waitUntil([&] { return stored(file) == newValue(); }));
  settle();
  EXPECT_EQ(made.count(), 0) << "widgets made";
  EXPECT_EQ(controlsShown(GetParam().tool, changedView(), menuName()), newValue()) << "the view changed in shows the value";
  EXPECT_EQ(panel(0), shownPanel.data()) << "the panel stays";
  if (c.view == ControlsView::page) {
    EXPECT_EQ(controlsShown(GetParam().tool, panel(0), menuName()), newValue())
        << "the open panel of a file without a value of its own follows";
    EXPECT_EQ(controlsShown(GetParam().tool, panel(1), menuName()), newValue());
    EXPECT_EQ(stored(0), std::nullopt);
    EXPECT_EQ(tile(0)->clearLink(), nullptr) << "the tool's value is no value of the file's own";
  } else {
    EXPECT_EQ(controlsShown(GetParam().tool, rows(), menuName()), oldValue()) << "the page keeps the tool's value";
    EXPECT_EQ(controlsShown(GetParam().tool, panel(1), menuName()), oldValue()) << "the other file keeps the tool's value";
    EXPECT_EQ(stored(-1), oldValue());
    EXPECT_TRUE(waitUntil([&] { return tile(0)->clearLink() != nullptr; })) << "the file has a value of its own";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlsViews,
    ::testing::Values(
        ControlsViewsCase{"ExtractorFormatOnThePage", ControlsTool::extractorFormat, ControlsView::page},
        ControlsViewsCase{"ExtractorFormatInAPanel", ControlsTool::extractorFormat, ControlsView::panel},
        ControlsViewsCase{"CompressorFormatOnThePage", ControlsTool::compressorFormat, ControlsView::page},
        ControlsViewsCase{"CompressorFormatInAPanel", ControlsTool::compressorFormat, ControlsView::panel},
        ControlsViewsCase{"ImageCompressorFormatOnThePage", ControlsTool::imageCompressorFormat, ControlsView::page},
        ControlsViewsCase{"ImageCompressorFormatInAPanel", ControlsTool::imageCompressorFormat, ControlsView::panel},
        ControlsViewsCase{"SpeedChipOnThePage", ControlsTool::speed, ControlsView::page},
        ControlsViewsCase{"SpeedInAPanel", ControlsTool::speed, ControlsView::panel},
        ControlsViewsCase{"FlipOnThePage", ControlsTool::flip, ControlsView::page},
        ControlsViewsCase{"FlipInAPanel", ControlsTool::flip, ControlsView::panel},
        ControlsViewsCase{"RotationOnThePage", ControlsTool::rotation, ControlsView::page},
        ControlsViewsCase{"RotationInAPanel", ControlsTool::rotation, ControlsView::panel}),
    [](const ::testing::TestParamInfo<ControlsViewsCase>& info) { return std::string(info.param.name); });

}  // namespace
