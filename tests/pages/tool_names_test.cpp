// One name per tool: wherever tools are listed (the sidebar, the all-tools cards, the opened-file
// dialog) a tool is called by its catalogue name, and the names and action texts are written
// one way ("GIF", sentence case). A long option label keeps a gap before the controls after it.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "models/tool_catalogue.h"
#include "pages/pages_test_support.h"
#include "screens/image/image_converter.h"
#include "screens/opened_file/opened_file_dialog_state.h"
#include "widgets/text_label.h"

namespace {

TEST(ToolNames, EveryPlaceAToolsNameShowsIsTheCatalogueName) {
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    SCOPED_TRACE(tool.screenId.toStdString());
    EXPECT_FALSE(tool.name.isEmpty());
    for (const SidebarPlace& place : tool.sidebar) EXPECT_EQ(place.label, tool.name) << place.section.toStdString();
    for (const AllToolsPlace& place : tool.allTools) EXPECT_EQ(place.title, tool.name) << place.heading.toStdString();
  }
  using FileType = OpenedFileDialogState::FileType;
  for (FileType type : {FileType::video, FileType::audio, FileType::image, FileType::gif}) {
    for (const auto& row : OpenedFileDialogState::toolRowsOf(type)) {
      const ToolInfo* tool = ToolCatalogue::find(row.from);
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(row.title, tool->name) << "opened-file dialog, kind " << int(type);
    }
  }
}

TEST(ToolNames, NamesAndActionTextsAreWrittenOneWay) {
  // "GIF" in capitals; an action on all files reads "... all".
  const QRegularExpression mixedGif(QStringLiteral("\\b(Gif|gif)s?\\b"));
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    SCOPED_TRACE(tool.screenId.toStdString());
    QStringList texts{tool.name, tool.title, tool.subtitle, tool.actionLabel};
    for (const AllToolsPlace& place : tool.allTools) texts << place.description;
    for (const QString& text : texts) EXPECT_FALSE(mixedGif.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(tool.actionLabel.endsWith(QLatin1String(" All"))) << tool.actionLabel.toStdString();
  }
  EXPECT_EQ(ToolCatalogue::find(TaskFrom::gifCompressor)->name, "GIF compressor");
  EXPECT_EQ(ToolCatalogue::find(TaskFrom::gifCompressor)->title, "GIF compressor");
  EXPECT_EQ(ToolCatalogue::find(TaskFrom::gifMaker)->name, "GIF maker");
  EXPECT_EQ(ToolCatalogue::find(TaskFrom::videoResizer)->actionLabel, "Start all");
  EXPECT_EQ(ToolCatalogue::find(TaskFrom::audioMetadata)->allTools.at(0).description,
            "Edit the metadata of your audio files");
}

class OptionLabels : public pages_test::PagesTest {};

TEST_F(OptionLabels, TheImageFormatLabelKeepsAGapBeforeItsChips) {
  auto* page = new ImageConverter(&provider(), nullptr);
  pages_test::Window window(page, QSize(810, 620), Fh::darkSet(), &provider());
  TextLabel* label = nullptr;
  for (TextLabel* text : page->findChildren<TextLabel*>()) {
    if (text->label() == QLatin1String("Image Format:")) label = text;
  }
  ASSERT_NE(label, nullptr);
  QWidget* chips = page->findChild<QWidget*>("formatChips");
  ASSERT_NE(chips, nullptr);
  const int textRight = label->mapTo(page, QPoint(label->sizeHint().width(), 0)).x();
  const int chipsLeft = chips->mapTo(page, QPoint(0, 0)).x();
  EXPECT_GE(chipsLeft - textRight, 10);
}

}  // namespace
