// The tool page frame over a kind other than video: a stand-in GIF compressor page, built the
// way an image tool page is (an options task object, one panel builder, one options test).

#include <memory>

#include <gtest/gtest.h>

#include "models/tool_catalogue.h"
#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "widgets/hover_icon_button.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/input_tile_parts.h"
#include "widgets/input_tool_page.h"
#include "widgets/my_page.h"
#include "widgets/page_action_button.h"
#include "widgets/pick_directory.h"

namespace {

using namespace pages_test;

const QString kScreen = QStringLiteral("gifimageCompressor");

// Records what the page queues instead of building tasks.
class GifTasks : public OptionsToolTasks<InputImage, ImageGifCompressorOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::gifCompressor;

  explicit GifTasks(TaskProviderBase& provider)
      : OptionsToolTasks(provider, kFrom, ImageGifCompressorOptions{"Same as input", 80, false, true}) {}

  QCoro::Task<void> queueInputs(InputList inputs) override {
    queued = std::move(inputs);
    co_return;
  }

  InputList queued;

 protected:
  PlannedTask plan(const std::shared_ptr<InputImage>&) const override { return {}; }
};

// What an image tool page needs on top of the frame.
class GifPage : public OptionsToolPage<InputToolPageOf<InputImage>, GifTasks> {
 public:
  explicit GifPage(TaskProvider* provider) : OptionsToolPage(provider, nullptr, &InputImage::gifCompressorOptions) {
    rebuild();
  }

 protected:
  QList<QWidget*> buildOptionRows() override { return {}; }
  QWidget* buildPanel(const std::shared_ptr<InputImage>&) override {
    auto* panel = new QWidget;
    panel->setObjectName("gifPanel");
    panel->setFixedHeight(20);
    return panel;
  }
  bool hasOptions(const InputImage& input) const override { return input.gifCompressorOptions.quality.has_value(); }
};

class ToolPageFrame : public PagesTest {};

}  // namespace

TEST(ToolPageActionLabel, CountsTheSelectionWhereTheToolHasALabelForIt) {
  const struct {
    TaskFrom tool;
    int selected;
    QString label;
  } cases[] = {
      {TaskFrom::imageCompressor, 0, "Compress all"},
      {TaskFrom::imageCompressor, 3, "Compress Selected (3)"},
      {TaskFrom::imageCropFlipRotate, 1, "Start Selected (1)"},
      {TaskFrom::videoConverter, 2, "Convert all"},  // the video tools keep their label
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InputToolPage::actionLabel(*ToolCatalogue::find(c.tool), c.selected), c.label) << c.label.toStdString();
  }
}

TEST_F(ToolPageFrame, ImageToolPageListsSelectsQueuesClearsAndRemoves) {
  TaskProvider& state = provider();
  state.openScreen(kScreen);
  state.setTool(std::make_unique<GifTasks>(state));
  GifTasks* tool = state.tool<GifTasks>();
  const InputImageList files = {image("/i/a.gif", 10, 10, 10, "gif"), image("/i/b.gif", 10, 10, 10, "gif"),
                                image("/i/c.gif", 10, 10, 10, "gif")};
  state.inputImages[kScreen] = files;
  auto* page = new GifPage(&state);
  Window window(page, QSize(610, 620), Fh::darkSet(), &state);
  ASSERT_TRUE(waitUntil([&] { return page->list()->builtRowCount() == 3; }));

  EXPECT_EQ(page->page()->actionButton()->label(), "Compress all");
  EXPECT_EQ(page->header()->params().allowedExtensions, QStringList{"gif"});
  EXPECT_EQ(page->list()->params().allowedExtensions, QStringList{"gif"});
  ASSERT_NE(page->list()->tileAt(0)->chip(), nullptr);
  EXPECT_EQ(page->list()->tileAt(0)->chip()->label(), "Edit");
  EXPECT_NE(page->findChild<PickDirectory*>("folderMenu"), nullptr);

  // A selection of two: the label counts it and the action queues only those.
  tool->selected = {files[2], files[0]};
  state.notify({kScreen});
  EXPECT_EQ(page->page()->actionButton()->label(), "Compress Selected (2)");
  EXPECT_EQ(page->header()->params().selectedCount, 2);
  page->runAction();
  ASSERT_TRUE(waitUntil([&] { return tool->queued.size() == 2; }));
  EXPECT_EQ(tool->queued, (InputImageList{files[2], files[0]}));

  // A file's own option shows the clear link; clearing resets the file's record.
  files[1]->gifCompressorOptions.quality = 50;
  state.notify({kScreen});
  ASSERT_NE(page->list()->tileAt(1)->clearLink(), nullptr);
  page->list()->tileAt(1)->clearLink()->click();
  EXPECT_FALSE(files[1]->gifCompressorOptions.quality.has_value());
  spin(1);
  EXPECT_EQ(page->list()->tileAt(1)->clearLink(), nullptr);

  page->removeSelected();
  EXPECT_EQ(state.inputImages[kScreen], InputImageList{files[1]});
  EXPECT_TRUE(tool->selected.isEmpty());
  spin(1);
  EXPECT_EQ(page->page()->actionButton()->label(), "Compress all");

  // Every file selected, then removed: the empty list's select box is clear again.
  page->toggleSelectAll();
  EXPECT_TRUE(page->header()->params().allSelected);
  EXPECT_EQ(page->header()->toggleButton()->toolTip(), "Deselect All");
  page->removeSelected();
  EXPECT_TRUE(state.inputImages[kScreen].isEmpty());
  EXPECT_FALSE(page->header()->params().allSelected);
  EXPECT_EQ(page->header()->toggleButton()->toolTip(), "Select All");
}
