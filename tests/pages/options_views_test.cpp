// The views of a tool's options follow them: a value typed or chosen in one view shows in every
// view of the same options (the page's rows and a file's open panel) without building a widget,
// and the clear link that the first edit of a file brings moves nothing below it. Typed through
// the window's own input, as a user does.

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/audio/audio_converter.h"
#include "screens/audio/audio_merger.h"
#include "screens/image/image_converter.h"
#include "screens/image/image_resizer.h"
#include "screens/video/video_audio_extractor.h"
#include "screens/video/video_change_speed.h"
#include "screens/video/video_compressor.h"
#include "screens/video/video_converter.h"
#include "screens/video/video_merger.h"
#include "screens/video/video_resizer.h"
#include "support/wait.h"
#include "support/widgets_made.h"
#include "support/window_input.h"
#include "utils/task_helper/audio_stream.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker_panel.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/ir_color_picker.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_page.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/numeric_text_field.h"
#include "widgets/overlay_layer.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/popup_menus/resolution_pop_up.h"
#include "widgets/popup_menus/value_menu.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/text_label.h"
#include "widgets/toggle_switch.h"

namespace {

using namespace pages_test;
using test_support::WidgetsMade;

// The shown control of `T` named `name` under `holder`.
template <class T>
T* shownPart(const QWidget* holder, const QString& name) {
  if (!holder) return nullptr;
  for (T* part : holder->findChildren<T*>(name)) {
    if (part->isVisible()) return part;
  }
  return nullptr;
}

class OptionsViews : public PagesTest {
 public:
  using PagesTest::provider;

  // A tool page over `count` inputs of its kind in a shown, active window, the panels of the
  // first `panels` files open; `before` sees the inputs before the page is made.
  template <class Page>
  InputFileTile* openPage(const char* screen, int count, int panels = 1,
                          const std::function<void(TaskProvider&)>& before = {}) {
    using Input = typename Page::Input;
    const QString id = QString::fromLatin1(screen);
    for (int i = 0; i < count; ++i) {
      if constexpr (std::is_same_v<Input, InputVideo>) {
        provider().inputVideos[id] << video(QStringLiteral("/in/clip%1.mp4").arg(i));
      } else if constexpr (std::is_same_v<Input, InputAudio>) {
        provider().inputAudios[id] << audio(QStringLiteral("/in/song%1.mp3").arg(i));
      } else {
        provider().inputImages[id] << image(QStringLiteral("/in/picture%1.png").arg(i));
      }
    }
    if (before) before(provider());
    _page = new Page(&provider(), nullptr);
    _window = std::make_unique<Window>(_page, QSize(810, 620), Fh::darkSet(), &provider());
    _window->root()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(_window->root()));
    InputFileList* list = _page->findChild<InputFileList*>();
    EXPECT_TRUE(list && waitUntil([&] { return list->tileAt(std::max(panels, 1) - 1) != nullptr; }));
    for (int i = 0; i < panels; ++i) {
      InputFileTile* tile = list ? list->tileAt(i) : nullptr;
      if (!tile) return nullptr;
      tile->setExpanded(true);
      EXPECT_TRUE(waitUntil([&] { return tile->optionsPanel() && tile->optionsPanel()->isVisible(); }));
    }
    return list->tileAt(0);
  }

  InputToolPage* page() const { return _page; }
  QWidget* rows() const { return _page->page()->optionsColumn(); }
  QWidget* window() const { return _window->root(); }
  InputFileTile* tile(int index) const { return _page->findChild<InputFileList*>()->tileAt(index); }

  // Clicks into `field` and types `text` key by key.
  void typeInto(NumericTextField* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(test_support::clickThrough(field->editor()));
    ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
    field->editor()->selectAll();
    test_support::typeThrough(_window->root(), text);
  }

 private:
  InputToolPage* _page = nullptr;
  std::unique_ptr<Window> _window;
};

// A four-digit width typed into the page of a hundred inputs, one file's panel open: no widget is
// made anywhere, the field keeps the focus and the text, and the open panel shows the width.
TEST_F(OptionsViews, TypingAWidthBuildsNoWidgetAndThePanelFollows) {
  InputFileTile* tile = openPage<VideoResizer>("videoResizer", 100);
  ASSERT_NE(tile, nullptr);
  NumericTextField* width = shownPart<NumericTextField>(rows(), "widthField");
  ASSERT_NE(width, nullptr);
  const QPointer<NumericTextField> typedInto = width;
  const WidgetsMade made;
  typeInto(width, QStringLiteral("1280"));
  test_support::settle();
  EXPECT_EQ(made.count(), 0) << "widgets made while typing";
  ASSERT_TRUE(typedInto);
  EXPECT_TRUE(typedInto->editor()->hasFocus());
  EXPECT_EQ(typedInto->text(), "1280");
  EXPECT_EQ(*provider().tool<VideoResizerTasks>()->defaults.width, 1280);
  NumericTextField* shown = shownPart<NumericTextField>(tile->optionsPanel(), "widthField");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), "1280") << "the panel of a file without its own width shows the tool's";
}

// The first key typed into a file's panel gives the file options of its own; the clear link
// appears under the panel without moving the rows below, so the next click lands where aimed.
TEST_F(OptionsViews, TheFirstKeyTypedIntoAPanelMovesNoRowBelow) {
  InputFileTile* tile = openPage<VideoResizer>("videoResizer", 3);
  ASSERT_NE(tile, nullptr);
  InputFileList* list = page()->findChild<InputFileList*>();
  ASSERT_TRUE(waitUntil([&] { return list->tileAt(1) && list->tileAt(1)->isVisible(); }));
  QWidget* below = list->tileAt(1);
  NumericTextField* width = shownPart<NumericTextField>(tile->optionsPanel(), "widthField");
  ASSERT_NE(width, nullptr);
  ASSERT_TRUE(test_support::clickThrough(width->editor()));
  ASSERT_TRUE(waitUntil([&] { return width->editor()->hasFocus(); }));
  width->editor()->selectAll();
  const int before = below->mapTo(page(), QPoint(0, 0)).y();
  EXPECT_EQ(tile->clearLink(), nullptr);
  test_support::typeThrough(width, QStringLiteral("6"));
  ASSERT_TRUE(waitUntil([&] { return tile->clearLink() && tile->clearLink()->isVisible(); }))
      << "the file has options of its own";
  test_support::settle();
  EXPECT_EQ(list->tileAt(1), below);
  EXPECT_EQ(below->mapTo(page(), QPoint(0, 0)).y(), before) << "the row below stays where it was";
}

// A choice on the page that the open panel is built from (the sides given) builds the panel's
// controls anew while a width is being typed into it: the field of the new build has the focus
// and the text, and the next keys go on from there.
TEST_F(OptionsViews, APanelBuiltAnewWhileTypingKeepsTheFieldTypedIn) {
  InputFileTile* tile = openPage<ImageResizer>("imageResizer", 2);
  ASSERT_NE(tile, nullptr);
  const std::shared_ptr<InputImage> file = provider().inputImages["imageResizer"].front();
  typeInto(shownPart<NumericTextField>(tile->optionsPanel(), "widthField"), QStringLiteral("64"));
  ASSERT_EQ(file->resizerOptions.width, 64);
  QPointer<NumericTextField> before = shownPart<NumericTextField>(tile->optionsPanel(), "widthField");
  ASSERT_TRUE(before && before->editor()->hasFocus());
  ASSERT_EQ(shownPart<NumericTextField>(tile->optionsPanel(), "heightField"), nullptr) << "the height is not given";
  static_cast<ImageResizer*>(page())->toggleHeight();
  ASSERT_TRUE(waitUntil([&] { return !before || before->isHidden(); })) << "the panel's controls are built anew";
  EXPECT_NE(shownPart<NumericTextField>(tile->optionsPanel(), "heightField"), nullptr);
  NumericTextField* now = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    now = shownPart<NumericTextField>(tile->optionsPanel(), "widthField");
    return now && now->editor()->hasFocus();
  })) << "the new width field has the focus";
  EXPECT_EQ(now->text(), "64");
  test_support::typeThrough(now, QStringLiteral("0"));
  EXPECT_EQ(now->text(), "640");
  EXPECT_EQ(file->resizerOptions.width, 640);
}

// A menu, a switch and a colour changed on the page show in the open panel of a file that has
// no values of its own, and the other way round the file's own value shows only in its panel.
TEST_F(OptionsViews, AMenuASwitchAndAColourChangedOnThePageShowInTheOpenPanel) {
  struct Case {
    const char* name;
    std::function<InputFileTile*(OptionsViews&)> open;
    std::function<void(QWidget* rows)> change;
    std::function<bool(QWidget* panel)> shown;
  };
  const Case cases[] = {
      {"resolution menu", [](OptionsViews& t) { return t.openPage<VideoConverter>("videoConverter", 2); },
       [](QWidget* rows) { shownPart<ResolutionPopUp>(rows, "resolutionMenu")->select(QStringLiteral("720p")); },
       [](QWidget* panel) {
         auto* menu = shownPart<ResolutionPopUp>(panel, "resolutionMenu");
         return menu && menu->value() == "720p" && menu->faceText() == "HD (720p)";
       }},
      {"delete-original switch", [](OptionsViews& t) { return t.openPage<VideoConverter>("videoConverter", 2); },
       [](QWidget* rows) { QTest::mouseClick(rows->findChild<DeleteOriginalFileSwitch*>()->toggle(), Qt::LeftButton); },
       [](QWidget* panel) {
         auto* toggle = shownPart<DeleteOriginalFileSwitch>(panel, "deleteOriginal");
         return toggle && toggle->toggle()->value();
       }},
      {"padding colour",
       [](OptionsViews& t) {
         // A colour first: "Blur" chosen on the page then takes no colour panel.
         t.provider().tool<VideoResizerTasks>()->defaults.fit = QStringLiteral("#FF0000");
         return t.openPage<VideoResizer>("videoResizer", 2);
       },
       [](QWidget* rows) { shownPart<MyColorPicker>(rows, "paddingPicker")->choose(QStringLiteral("blur")); },
       [](QWidget* panel) {
         auto* picker = shownPart<MyColorPicker>(panel, "paddingPicker");
         return picker && picker->value() == "blur" && picker->swatchText() == "Blur";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFileTile* tile = c.open(*this);
    ASSERT_NE(tile, nullptr);
    QPointer<QWidget> panel = tile->optionsPanel();
    ASSERT_FALSE(c.shown(panel)) << "the panel shows another value first";
    const WidgetsMade made;
    c.change(rows());
    EXPECT_TRUE(waitUntil([&] { return c.shown(panel); }));
    EXPECT_EQ(made.count(), 0) << "widgets made";
    EXPECT_EQ(tile->optionsPanel(), panel.data()) << "the panel stays";
    EXPECT_EQ(tile->clearLink(), nullptr) << "the tool's value is no value of the file's own";
  }
}

// A choice of one option as a user makes it, in each view that shows it: on the page (a chip, a
// menu, a swatch) and in a file's panel.
struct ChoiceCase {
  const char* name;
  // Opens the tool's page over two files, both panels open.
  std::function<InputFileTile*(OptionsViews&)> open;
  // The object names of the controls showing the option on the page and in a panel (null: none).
  const char* onPage;
  const char* inPanel;
  QString toolValue;  // chosen on the page
  QString fileValue;  // chosen in the first file's panel
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

// The shown menu open in `window`, once it is.
MyPopupMenu* openMenu(QWidget* window) {
  MyPopupMenu* menu = nullptr;
  waitUntil([&] {
    const auto layers = OverlayLayer::layersOf(window);
    menu = layers.isEmpty() ? nullptr : qobject_cast<MyPopupMenu*>(layers.last()->content());
    return menu && menu->isVisible() && !menu->entries().isEmpty();
  });
  return menu;
}

// Whether a menu's entry stands for `value`: its value, or its text (a track's name).
bool entryFor(MyPopupMenuEntry* entry, const QString& value) {
  if (entry->value().toString() == value) return true;
  for (TextLabel* label : entry->findChildren<TextLabel*>()) {
    if (label->label() == value) return true;
  }
  return false;
}

// Chooses `value` with `control` through the window's input: a chip of a chip box clicked, a
// menu's row clicked in the open menu, a colour code typed into the swatch's panel. `made`
// counts anew once the menu or the panel is open.
void chooseWith(QWidget* control, const QString& value, WidgetsMade& made) {
  ASSERT_NE(control, nullptr);
  QWidget* window = control->window();
  if (const auto chips = control->findChildren<MyChip*>(); !chips.isEmpty()) {
    for (MyChip* chip : chips) {
      if (chip->value() == value) {
        ASSERT_TRUE(test_support::clickThrough(chip));
      }
    }
    return;
  }
  if (auto* swatch = qobject_cast<IRColorPicker*>(control)) {
    ASSERT_TRUE(test_support::clickThrough(swatch));
    ColorPanel* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = ColorPanel::openIn(window)) != nullptr && panel->isVisible(); }));
    made.restart();
    ASSERT_TRUE(test_support::clickThrough(panel->hexField()->editor()));
    panel->hexField()->editor()->selectAll();
    test_support::typeThrough(window, value);
    return;
  }
  MyPopupMenuButton* button = control->findChild<MyPopupMenuButton*>();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(test_support::clickThrough(button));
  MyPopupMenu* menu = openMenu(window);
  ASSERT_NE(menu, nullptr);
  made.restart();
  for (MyPopupMenuEntry* entry : menu->entries()) {
    if (entryFor(entry, value)) {
      ASSERT_TRUE(test_support::clickThrough(entry));
      return;
    }
  }
  FAIL() << "no row for " << value.toStdString();
}

// Whether `control` shows `value`: a chip box only that chip selected, a menu that value, a
// swatch that colour, a track menu that track's name.
bool showsValue(const QWidget* control, const QString& value) {
  if (!control) return false;
  if (const auto chips = control->findChildren<MyChip*>(); !chips.isEmpty()) {
    return std::all_of(chips.begin(), chips.end(),
                       [&](const MyChip* chip) { return chip->isSelected() == (chip->value() == value); });
  }
  if (const auto* swatch = qobject_cast<const IRColorPicker*>(control)) return swatch->value() == QColor(value);
  if (const auto* tracks = qobject_cast<const AudioTracksPopUp*>(control)) return tracks->faceText() == value;
  if (const auto* menu = qobject_cast<const ValueMenu*>(control)) return menu->value() == value;
  return false;
}

class OptionChoices : public OptionsViews, public ::testing::WithParamInterface<ChoiceCase> {
 protected:
  // The control of `name` under `holder`; null for no name.
  static QWidget* control(const QWidget* holder, const char* name) {
    return name ? shownPart<QWidget>(holder, QString::fromLatin1(name)) : nullptr;
  }
};

// A choice made on the page builds no widget: the page's control shows it, and so does the open
// panel of every file without a value of its own, each in place.
class PageChoices : public OptionChoices {};

TEST_P(PageChoices, BuildNoWidgetAndEveryPanelFollows) {
  const ChoiceCase& c = GetParam();
  InputFileTile* first = c.open(*this);
  ASSERT_NE(first, nullptr);
  const QPointer<QWidget> shown = control(rows(), c.onPage);
  ASSERT_NE(shown, nullptr);
  QList<QPointer<QWidget>> panels;
  for (int i = 0; i < 2 && c.inPanel; ++i) panels << control(tile(i)->optionsPanel(), c.inPanel);
  for (const QPointer<QWidget>& panel : panels) ASSERT_FALSE(showsValue(panel, c.toolValue)) << "another value first";
  ASSERT_FALSE(showsValue(shown, c.toolValue));
  WidgetsMade made;
  chooseWith(shown, c.toolValue, made);
  EXPECT_TRUE(waitUntil([&] {
    return showsValue(shown, c.toolValue) &&
           std::all_of(panels.begin(), panels.end(), [&](const auto& panel) { return showsValue(panel, c.toolValue); });
  })) << "every view shows the tool's choice";
  EXPECT_EQ(made.count(), 0) << "widgets made";
  EXPECT_EQ(control(rows(), c.onPage), shown.data()) << "the page's control stays";
  for (int i = 0; i < panels.size(); ++i) {
    EXPECT_EQ(control(tile(i)->optionsPanel(), c.inPanel), panels[i].data()) << "the panel's control stays";
    EXPECT_EQ(tile(i)->clearLink(), nullptr) << "the tool's value is no value of the file's own";
  }
}

// A choice made in a file's panel stays on that file: its panel shows it in place; the page and
// the other file's panel keep the tool's value.
class PanelChoices : public OptionChoices {};

TEST_P(PanelChoices, StayOnTheirFileAndBuildNoWidgetThere) {
  const ChoiceCase& c = GetParam();
  InputFileTile* first = c.open(*this);
  ASSERT_NE(first, nullptr);
  const QPointer<QWidget> mine = control(first->optionsPanel(), c.inPanel);
  const QPointer<QWidget> other = control(tile(1)->optionsPanel(), c.inPanel);
  const QPointer<QWidget> onPage = control(rows(), c.onPage);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_FALSE(showsValue(mine, c.fileValue)) << "another value first";
  // Widgets made in the views; the clear link the file's first value brings is the tile's.
  WidgetsMade made({first->optionsPanel(), tile(1)->optionsPanel(), rows()});
  chooseWith(mine, c.fileValue, made);
  EXPECT_TRUE(waitUntil([&] { return showsValue(mine, c.fileValue); })) << "the file's panel shows its choice";
  QTest::qWait(0);
  EXPECT_EQ(made.count(), 0) << "widgets made";
  EXPECT_EQ(control(first->optionsPanel(), c.inPanel), mine.data()) << "the panel's control stays";
  EXPECT_FALSE(showsValue(other, c.fileValue)) << "the other file keeps the tool's value";
  if (c.onPage) {
    EXPECT_FALSE(showsValue(onPage, c.fileValue)) << "the page keeps the tool's value";
  }
}

// Every video file offers two audio tracks, English then German.
void twoTracksEach(TaskProvider& state) {
  for (const auto& [tool, files] : state.inputVideos) {
    for (const std::shared_ptr<InputVideo>& file : files) {
      AudioStream stream;
      stream.codec_name = "aac";
      stream.codec_type = "audio";
      stream.tags = Json{{"language", "eng"}};
      file->mediaInformation.audioStreams[1] = stream;
      stream.tags = Json{{"language", "ger"}};
      file->mediaInformation.audioStreams[2] = stream;
    }
  }
}

// The image resizer with both sides given: the padding row is there.
void bothSides(TaskProvider& state) { *state.tool<ImageResizerTasks>()->defaults.useHeightOnly = true; }

const ChoiceCase kChoices[] = {
    {"video format", [](OptionsViews& t) { return t.openPage<VideoConverter>("videoConverter", 2, 2); },
     "formatChips", "formatMenu", "avi", "mkv"},
    {"audio format", [](OptionsViews& t) { return t.openPage<AudioConverter>("audioConverter", 2, 2); },
     "formatChips", "formatMenu", "flac", "wav"},
    {"image format", [](OptionsViews& t) { return t.openPage<ImageConverter>("imageConverter", 2, 2); },
     "formatChips", "formatMenu", "webp", "jpg"},
    {"compressor format", [](OptionsViews& t) { return t.openPage<VideoCompressor>("videoCompressor", 2, 2); },
     "formatMenu", "formatMenu", "mkv", "webm"},
    {"extracted audio format",
     [](OptionsViews& t) { return t.openPage<VideoAudioExtractor>("videoAudioExtractor", 2, 2); }, "formatMenu",
     "formatMenu", "flac", "wav"},
    {"speed", [](OptionsViews& t) { return t.openPage<VideoChangeSpeed>("videoChangeSpeed", 2, 2); }, "speedChips",
     "speedMenu", "0.5x", "2x"},
    {"resizer ratio", [](OptionsViews& t) { return t.openPage<VideoResizer>("videoResizer", 2, 2); }, "ratioMenu",
     "ratioMenu", "16:9", "1:1"},
    {"image padding colour",
     [](OptionsViews& t) { return t.openPage<ImageResizer>("imageResizer", 2, 2, bothSides); }, "paddingColor",
     "paddingColor", "#00FF00", "#0000FF"},
    {"audio merger format", [](OptionsViews& t) { return t.openPage<AudioMerger>("audioMerger", 2, 0); },
     "formatMenu", nullptr, "flac", {}},
    {"merger ratio", [](OptionsViews& t) { return t.openPage<VideoMerger>("videoMerger", 2, 2, twoTracksEach); },
     "ratioMenu", nullptr, "1:1", {}},
    {"merger format", [](OptionsViews& t) { return t.openPage<VideoMerger>("videoMerger", 2, 2, twoTracksEach); },
     "formatMenu", nullptr, "mkv", {}},
    {"extracted audio track",
     [](OptionsViews& t) { return t.openPage<VideoAudioExtractor>("videoAudioExtractor", 2, 2, twoTracksEach); },
     nullptr, "trackMenu", {}, "GER"},
    {"merger audio track",
     [](OptionsViews& t) { return t.openPage<VideoMerger>("videoMerger", 2, 2, twoTracksEach); }, nullptr,
     "audioTrackMenu", {}, "GER"},
};

std::vector<ChoiceCase> choicesWhere(bool (*keep)(const ChoiceCase&)) {
  std::vector<ChoiceCase> kept;
  for (const ChoiceCase& c : kChoices) {
    if (keep(c)) kept.push_back(c);
  }
  return kept;
}

std::string choiceName(const ::testing::TestParamInfo<ChoiceCase>& info) {
  std::string name;
  for (const char* at = info.param.name; *at; ++at) name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(OnThePage, PageChoices,
                         ::testing::ValuesIn(choicesWhere([](const ChoiceCase& c) { return c.onPage != nullptr; })),
                         choiceName);
INSTANTIATE_TEST_SUITE_P(InAPanel, PanelChoices,
                         ::testing::ValuesIn(choicesWhere([](const ChoiceCase& c) { return c.inPanel != nullptr; })),
                         choiceName);

}  // namespace
