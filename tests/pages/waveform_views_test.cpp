// The waveform tool's controls follow their options in every view of them: a colour typed into a
// swatch's colour panel, a picture picked from the background menu, a mode or a ratio chosen from
// its menu, the picture's size checkbox or the delete-original switch clicked, on the page or in a
// file's open panel, builds no widget; a change on the page shows in the open panel of a file without a value of its own, and a
// change in one file's panel stays with that file. Clicked and typed through the window's own
// input, as a user does.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <QGraphicsEffect>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "screens/audio/waveform_video.h"
#include "support/media_fixtures.h"
#include "support/open_menu.h"
#include "support/widgets_made.h"
#include "support/window_input.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker_panel.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/file_picker.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_page.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_text_field.h"
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/toggle_switch.h"
#include "widgets/wv_background_image.h"
#include "widgets/wv_color_picker.h"

namespace {

using namespace pages_test;
using test_support::clickThrough;
using test_support::settle;
using test_support::typeThrough;
using test_support::WidgetsMade;

// The shown `T` under `holder`.
template <class T>
T* waveformPart(const QWidget* holder) {
  if (!holder) return nullptr;
  for (T* part : holder->findChildren<T*>()) {
    if (part->isVisible()) return part;
  }
  return nullptr;
}

// What changes, and where a view shows it.
enum class WaveformControl { waveColour, backgroundColour, backgroundPicture, mode, ratio, pictureSize, deleteOriginal };
// Where the user changes it: the page's rows, or the open panel of the first file.
enum class WaveformView { page, panel };

struct WaveformViewsCase {
  const char* name;
  WaveformControl control;
  WaveformView view;
};

void PrintTo(const WaveformViewsCase& c, std::ostream* os) { *os << c.name; }

class WaveformViews : public PagesTest, public ::testing::WithParamInterface<WaveformViewsCase> {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    ASSERT_TRUE(_scratch.isValid());
    _first = fixtures::stillImage(_scratch.path(), "first.png", QSize(64, 48));
    _second = fixtures::stillImage(_scratch.path(), "second.png", QSize(80, 32));
    ASSERT_FALSE(_first.isEmpty());
    ASSERT_FALSE(_second.isEmpty());
    AudioWaveformOptions& d = tool().defaults;
    d.waveFormColors = QStringLiteral("#FFFFFF");
    d.waveformMode = QStringLiteral("point");
    if (GetParam().control == WaveformControl::backgroundPicture ||
        GetParam().control == WaveformControl::pictureSize) {
      // A picture before: another one in its place adds or removes no row, and it brings the
      // checkbox for its size.
      d.background = _first;
      d.backgroundImage = ImageWithSize{_first, 64, 48};
    } else {
      d.background = QStringLiteral("#000000");
    }
  }

  void TearDown() override {
    setFilePickerForTesting({});
    _window.reset();
    PagesTest::TearDown();
  }

  AudioWaveformTasks& tool() { return *provider().tool<AudioWaveformTasks>(); }

  // The page over two inputs in a shown, active window, both files' panels open.
  bool openPage() {
    provider().inputAudios[QStringLiteral("audioWaveformVideo")] = {audio(QStringLiteral("/in/first.mp3")),
                                                                    audio(QStringLiteral("/in/second.mp3"))};
    _page = new WaveformVideo(&provider(), nullptr);
    _window = std::make_unique<Window>(_page, QSize(900, 1400), Fh::darkSet(), &provider());
    return openTwoPanels(*_window, _page, _tiles);
  }

  QWidget* rows() const { return _page->page()->optionsColumn(); }
  InputFileTile* tile(int i) const { return _tiles[i]; }
  QWidget* panel(int i) const { return _tiles[i]->optionsPanel(); }
  // Where the change is made.
  QWidget* changedView() const { return GetParam().view == WaveformView::page ? rows() : panel(0); }
  QWidget* window() const { return _window->root(); }
  const QString& secondPicture() const { return _second; }

  // Readies the change in `view` as far as the last input (a colour panel or a menu opened).
  void prepare(QWidget* view) {
    switch (GetParam().control) {
      case WaveformControl::waveColour:
        ASSERT_TRUE(clickThrough(waveformPart<WVColorPicker>(view)));
        openColourField();
        break;
      case WaveformControl::backgroundColour:
        ASSERT_TRUE(clickThrough(waveformPart<WVBackgroundImage>(view)->menu()));
        ASSERT_TRUE(clickThrough(menuEntry(QString::fromLatin1(WVBackgroundImage::kSolidColor))));
        openColourField();
        break;
      case WaveformControl::backgroundPicture: {
        setFilePickerForTesting(
            [this](const QStringList&) { return std::optional<QStringList>(QStringList{_second}); });
        // A picture shows its menu while the pointer is over it.
        WVBackgroundImage* swatch = waveformPart<WVBackgroundImage>(view);
        // The pointer comes into the window, then onto the swatch.
        QTest::mouseMove(window()->windowHandle(), QPoint(1, 1));
        QTest::mouseMove(window()->windowHandle(), swatch->mapTo(window(), QPoint(4, 4)));
        ASSERT_TRUE(clickThrough(swatch->menu()));
        _entry = menuEntry(QString::fromLatin1(WVBackgroundImage::kPickImage));
        ASSERT_NE(_entry, nullptr);
        break;
      }
      case WaveformControl::mode:
        ASSERT_TRUE(clickThrough(waveformPart<AudioWaveformModePopUp>(view)->button()));
        _entry = menuEntry(QStringLiteral("line"));
        ASSERT_NE(_entry, nullptr);
        break;
      case WaveformControl::ratio:
        ASSERT_TRUE(clickThrough(waveformPart<VideoRatioPopUp>(view)->button()));
        _entry = menuEntry(QStringLiteral("16:9"));
        ASSERT_NE(_entry, nullptr);
        break;
      case WaveformControl::pictureSize:
        _entry = waveformPart<SquircleCheckbox>(view);
        ASSERT_NE(_entry, nullptr);
        break;
      case WaveformControl::deleteOriginal:
        _entry = waveformPart<DeleteOriginalFileSwitch>(view)->toggle();
        ASSERT_NE(_entry, nullptr);
        break;
    }
    settle();
  }

  // The last input: the code typed, the menu's row clicked.
  void change() {
    switch (GetParam().control) {
      case WaveformControl::waveColour:
      case WaveformControl::backgroundColour:
        typeThrough(window(), QStringLiteral("#12AB34"));
        QTest::keyClick(window()->windowHandle(), Qt::Key_Return);
        break;
      case WaveformControl::backgroundPicture:
      case WaveformControl::mode:
      case WaveformControl::ratio:
      case WaveformControl::pictureSize:
      case WaveformControl::deleteOriginal:
        ASSERT_TRUE(clickThrough(_entry));
        break;
    }
  }

  // Whether the page's size fields are dimmed as `dimmed` says (a panel dims none).
  static bool sizeRowsDimmed(QWidget* view, bool dimmed) {
    auto* sizeRows = view->findChild<QWidget*>(QStringLiteral("sizeRows"));
    if (!sizeRows) return true;
    return sizeRows->graphicsEffect() && sizeRows->graphicsEffect()->isEnabled() == dimmed;
  }

  // Whether `view` shows the changed value (true) or the one before.
  bool showsNew(QWidget* view) const {
    switch (GetParam().control) {
      case WaveformControl::waveColour: {
        auto* swatch = waveformPart<WVColorPicker>(view);
        return swatch && swatch->value() == QColor(QStringLiteral("#12AB34"));
      }
      case WaveformControl::backgroundColour: {
        auto* swatch = waveformPart<WVBackgroundImage>(view);
        return swatch && swatch->value() == "#12AB34" && swatch->labelText() == "#12AB34";
      }
      case WaveformControl::backgroundPicture: {
        auto* swatch = waveformPart<WVBackgroundImage>(view);
        return swatch && swatch->value() == _second && swatch->isPicture();
      }
      case WaveformControl::mode: {
        auto* menu = waveformPart<AudioWaveformModePopUp>(view);
        return menu && menu->faceText() == "Line";
      }
      case WaveformControl::ratio: {
        auto* menu = waveformPart<VideoRatioPopUp>(view);
        return menu && menu->value() == "16:9" && menu->faceText() == "16:9";
      }
      case WaveformControl::pictureSize: {
        auto* box = waveformPart<SquircleCheckbox>(view);
        return box && box->value() && sizeRowsDimmed(view, true);
      }
      case WaveformControl::deleteOriginal: {
        auto* toggle = waveformPart<DeleteOriginalFileSwitch>(view);
        return toggle && toggle->toggle()->value();
      }
    }
    return false;
  }
  bool showsOld(QWidget* view) const {
    switch (GetParam().control) {
      case WaveformControl::waveColour: {
        auto* swatch = waveformPart<WVColorPicker>(view);
        return swatch && swatch->value() == QColor(Qt::white);
      }
      case WaveformControl::backgroundColour: {
        auto* swatch = waveformPart<WVBackgroundImage>(view);
        return swatch && swatch->value() == "#000000";
      }
      case WaveformControl::backgroundPicture: {
        auto* swatch = waveformPart<WVBackgroundImage>(view);
        return swatch && swatch->value() == _first;
      }
      case WaveformControl::mode: {
        auto* menu = waveformPart<AudioWaveformModePopUp>(view);
        return menu && menu->faceText() == "Point";
      }
      case WaveformControl::ratio: {
        auto* menu = waveformPart<VideoRatioPopUp>(view);
        return menu && menu->value() == "Auto";
      }
      case WaveformControl::pictureSize: {
        auto* box = waveformPart<SquircleCheckbox>(view);
        return box && !box->value() && sizeRowsDimmed(view, false);
      }
      case WaveformControl::deleteOriginal: {
        auto* toggle = waveformPart<DeleteOriginalFileSwitch>(view);
        return toggle && !toggle->toggle()->value();
      }
    }
    return false;
  }

  // The record's value of the changed field, when it has one.
  static std::optional<QString> stored(const AudioWaveformOptions& record, WaveformControl control) {
    switch (control) {
      case WaveformControl::waveColour:
        return record.waveFormColors;
      case WaveformControl::backgroundColour:
        return record.background;
      case WaveformControl::backgroundPicture:
        return record.backgroundImage ? std::optional<QString>(record.backgroundImage->path) : std::nullopt;
      case WaveformControl::mode:
        return record.waveformMode;
      case WaveformControl::ratio:
        return record.ratio;
      case WaveformControl::pictureSize:
        return record.useImageSize ? std::optional<QString>(QString::fromLatin1(*record.useImageSize ? "on" : "off")) : std::nullopt;
      case WaveformControl::deleteOriginal:
        return record.deleteOriginalFiles ? std::optional<QString>(QString::fromLatin1(*record.deleteOriginalFiles ? "on" : "off"))
                                          : std::nullopt;
    }
    return std::nullopt;
  }
  std::optional<QString> newValue() const {
    switch (GetParam().control) {
      case WaveformControl::waveColour:
      case WaveformControl::backgroundColour:
        return QStringLiteral("#12AB34");
      case WaveformControl::backgroundPicture:
        return _second;
      case WaveformControl::mode:
        return QStringLiteral("line");
      case WaveformControl::ratio:
        return QStringLiteral("16:9");
      case WaveformControl::pictureSize:
      case WaveformControl::deleteOriginal:
        return QStringLiteral("on");
    }
    return std::nullopt;
  }

 private:
  // Clicks into the hex field of the colour panel just opened and selects its text.
  void openColourField() {
    ColorPanel* overlay = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (overlay = ColorPanel::openIn(window())) != nullptr; }));
    AccentLineEdit* field = overlay->hexField()->editor();
    ASSERT_TRUE(clickThrough(field));
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    field->selectAll();
  }

  QWidget* menuEntry(const QString& value) { return test_support::openMenuEntry(window(), value); }

  QTemporaryDir _scratch;
  QString _first;
  QString _second;
  WaveformVideo* _page = nullptr;
  std::unique_ptr<Window> _window;
  InputFileTile* _tiles[2] = {nullptr, nullptr};
  QWidget* _entry = nullptr;
};

// The change builds no widget anywhere, and every view of the same options follows: from the
// page, the open panels of files without a value of their own show it; from the first file's
// panel, only that file has it and the page and the other file's panel keep the tool's value.
TEST_P(WaveformViews, AChangeBuildsNoWidgetAndEveryViewFollows) {
  const WaveformViewsCase& c = GetParam();
  ASSERT_TRUE(openPage());
  const std::shared_ptr<InputAudio> first = provider().inputAudios["audioWaveformVideo"].front();
  ASSERT_TRUE(showsOld(rows()));
  ASSERT_TRUE(showsOld(panel(0)));
  ASSERT_TRUE(showsOld(panel(1)));
  const QPointer<QWidget> shownPanel = panel(0);
  prepare(changedView());
  if (HasFatalFailure()) return;

  const WidgetsMade made;
  change();
  if (c.view == WaveformView::page) {
    ASSERT_TRUE(waitUntil([&] { return stored(tool().defaults, c.control) == newValue(); }));
  } else {
    ASSERT_TRUE(waitUntil([&] { return stored(first->audioWaveformOptions, c.control) == newValue(); }));
  }
  settle();
  EXPECT_EQ(made.count(), 0) << "widgets made";
  EXPECT_TRUE(showsNew(changedView())) << "the view changed in shows the value";
  EXPECT_EQ(panel(0), shownPanel.data()) << "the panel stays";
  if (c.view == WaveformView::page) {
    EXPECT_TRUE(showsNew(panel(0))) << "the open panel of a file without a value of its own follows";
    EXPECT_TRUE(showsNew(panel(1)));
    EXPECT_EQ(stored(first->audioWaveformOptions, c.control), std::nullopt);
    EXPECT_EQ(tile(0)->clearLink(), nullptr) << "the tool's value is no value of the file's own";
  } else {
    EXPECT_TRUE(showsOld(rows())) << "the page keeps the tool's value";
    EXPECT_TRUE(showsOld(panel(1))) << "the other file keeps the tool's value";
    EXPECT_NE(stored(tool().defaults, c.control), newValue());
    EXPECT_TRUE(waitUntil([&] { return tile(0)->clearLink() != nullptr; })) << "the file has a value of its own";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WaveformViews,
    ::testing::Values(
        WaveformViewsCase{"WaveColourOnThePage", WaveformControl::waveColour, WaveformView::page},
        WaveformViewsCase{"WaveColourInAPanel", WaveformControl::waveColour, WaveformView::panel},
        WaveformViewsCase{"BackgroundColourOnThePage", WaveformControl::backgroundColour, WaveformView::page},
        WaveformViewsCase{"BackgroundColourInAPanel", WaveformControl::backgroundColour, WaveformView::panel},
        WaveformViewsCase{"BackgroundPictureOnThePage", WaveformControl::backgroundPicture, WaveformView::page},
        WaveformViewsCase{"BackgroundPictureInAPanel", WaveformControl::backgroundPicture, WaveformView::panel},
        WaveformViewsCase{"ModeOnThePage", WaveformControl::mode, WaveformView::page},
        WaveformViewsCase{"ModeInAPanel", WaveformControl::mode, WaveformView::panel},
        WaveformViewsCase{"RatioOnThePage", WaveformControl::ratio, WaveformView::page},
        WaveformViewsCase{"RatioInAPanel", WaveformControl::ratio, WaveformView::panel},
        WaveformViewsCase{"PictureSizeOnThePage", WaveformControl::pictureSize, WaveformView::page},
        WaveformViewsCase{"PictureSizeInAPanel", WaveformControl::pictureSize, WaveformView::panel},
        WaveformViewsCase{"DeleteOriginalOnThePage", WaveformControl::deleteOriginal, WaveformView::page},
        WaveformViewsCase{"DeleteOriginalInAPanel", WaveformControl::deleteOriginal, WaveformView::panel}),
    [](const ::testing::TestParamInfo<WaveformViewsCase>& info) { return std::string(info.param.name); });

}  // namespace
