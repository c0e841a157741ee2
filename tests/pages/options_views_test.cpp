// The views of a tool's options follow them: a value typed or chosen in one view shows in every
// view of the same options (the page's rows and a file's open panel) without building a widget,
// and the clear link that the first edit of a file brings moves nothing below it. Typed through
// the window's own input, as a user does.

#include <functional>
#include <memory>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/video/video_converter.h"
#include "screens/video/video_resizer.h"
#include "support/wait.h"
#include "support/widgets_made.h"
#include "support/window_input.h"
#include "widgets/accent_line_edit.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_page.h"
#include "widgets/numeric_text_field.h"
#include "widgets/popup_menus/resolution_pop_up.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/sliver_scroll_view.h"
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

  // A tool page over `count` inputs in a shown, active window, the first file's panel open.
  template <class Page>
  InputFileTile* openPage(const char* screen, int count) {
    InputVideoList inputs;
    for (int i = 0; i < count; ++i) inputs << video(QStringLiteral("/in/clip%1.mp4").arg(i));
    provider().inputVideos[QString::fromLatin1(screen)] = inputs;
    _page = new Page(&provider(), nullptr);
    _window = std::make_unique<Window>(_page, QSize(810, 620), Fh::darkSet(), &provider());
    _window->root()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(_window->root()));
    InputFileList* list = _page->findChild<InputFileList*>();
    EXPECT_TRUE(list && waitUntil([&] { return list->tileAt(0) != nullptr; }));
    if (!list || !list->tileAt(0)) return nullptr;
    InputFileTile* tile = list->tileAt(0);
    tile->setExpanded(true);
    EXPECT_TRUE(waitUntil([&] { return tile->optionsPanel() && tile->optionsPanel()->isVisible(); }));
    return tile;
  }

  InputToolPage* page() const { return _page; }
  QWidget* rows() const { return _page->page()->optionsColumn(); }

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

// A choice on the page that the open panel is built from (the ratio) builds the panel's controls
// anew while a width is being typed into it: the field of the new build has the focus and the
// text, and the next keys go on from there.
TEST_F(OptionsViews, APanelBuiltAnewWhileTypingKeepsTheFieldTypedIn) {
  InputFileTile* tile = openPage<VideoResizer>("videoResizer", 2);
  ASSERT_NE(tile, nullptr);
  const std::shared_ptr<InputVideo> file = provider().inputVideos["videoResizer"].front();
  typeInto(shownPart<NumericTextField>(tile->optionsPanel(), "widthField"), QStringLiteral("64"));
  ASSERT_EQ(file->videoReSizerOptions.width, 64);
  QPointer<NumericTextField> before = shownPart<NumericTextField>(tile->optionsPanel(), "widthField");
  ASSERT_TRUE(before && before->editor()->hasFocus());
  auto* ratio = shownPart<VideoRatioPopUp>(rows(), "ratioMenu");
  ASSERT_NE(ratio, nullptr);
  ratio->select(ratio->value() == "16:9" ? QStringLiteral("1:1") : QStringLiteral("16:9"));
  ASSERT_TRUE(waitUntil([&] { return !before || before->isHidden(); })) << "the panel's controls are built anew";
  NumericTextField* now = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    now = shownPart<NumericTextField>(tile->optionsPanel(), "widthField");
    return now && now->editor()->hasFocus();
  })) << "the new width field has the focus";
  EXPECT_EQ(now->text(), "64");
  test_support::typeThrough(now, QStringLiteral("0"));
  EXPECT_EQ(now->text(), "640");
  EXPECT_EQ(file->videoReSizerOptions.width, 640);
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

}  // namespace
