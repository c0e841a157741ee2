/*
 * Drives the converter and compressor pages and their option panels as real widgets over a
 * provider filled with made-up inputs. A test usually calls addInputs, builds a PageHost or a bare
 * panel on the same provider, then clicks or calls the page and reads the state back. Settings
 * live in two places, the tool's defaults and each file's own record, and much of the checking is
 * about which of the two a control writes. The trim editor factory is shared by the whole process,
 * so tests that replace it register the real editors again at the end.
 */
#include <chrono>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_tool_frame.h"
#include "screens/trim/register_trim_editors.h"
#include "screens/video/video_compressor.h"
#include "screens/video/video_compressor_in_options.h"
#include "screens/video/video_converter.h"
#include "screens/video/video_converter_in_options.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_page.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/page_action_button.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/compress_pop_up.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"
#include "widgets/trim_opener.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::spin;
using video_test::VideoTest;
using video_test::waitUntil;

class VideoPages : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // The fake ffmpeg is set up before the provider is made, and TearDown runs the other way
    // round, dropping the provider before the base class cleans up.
    useFakeFfmpeg();
    provider = makeProvider();
  }
  void TearDown() override {
    provider.reset();
    VideoTest::TearDown();
  }
  // Inputs of a tool page, as real (empty) files.
  InputVideoList addInputs(const QString& screenId, int count) {
    // The screen is opened first, then its list is replaced as a whole, not appended to. Nothing
    // is notified here, so tests call this before they build the page. The returned list refers to
    // the same records as the provider's, which lets a test change inputs[0] and have the page see
    // it.
    provider->openScreen(screenId);
    InputVideoList list;
    for (int i = 0; i < count; ++i) {
      const QString path = folder("in") + QString("/clip%1.mp4").arg(i);
      QFile file(path);
      // Opening for writing is what creates the file; it stays empty, so the media details must
      // come from fakeInput.
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      list << fakeInput(path);
    }
    provider->inputVideos[screenId] = list;
    return list;
  }
  // Gives the visible labels ("MP4") in child order, while chip() below searches by the stored
  // value ("mp4").
  static QStringList chipNames(QWidget* page) {
    QStringList names;
    for (MyChip* chip : page->findChildren<MyChip*>()) names << chip->name();
    return names;
  }
  // Returns null when no chip has the value. Look the chip up again before each click, as a
  // rebuilt row has new widgets.
  static MyChip* chip(QWidget* page, const QString& value) {
    for (MyChip* chip : page->findChildren<MyChip*>()) {
      if (chip->value() == value) return chip;
    }
    return nullptr;
  }
  template <class T>
  static T* current(QWidget* page, const QString& name) {
    // Rebuilt rows leave their old widgets until the event loop runs.
    spin(1);
    // May be null, and the pointer holds only until the next rebuild, so fetch it again after a
    // change.
    return page->findChild<T*>(name);
  }
  // Lists file names in queue order. Outputs of earlier actions stay in the list, so a second
  // check has to skip them.
  QStringList queuedInputs() const {
    QStringList names;
    for (const auto& record : provider->outputs) names << QFileInfo(record->inputPath).fileName();
    return names;
  }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(VideoPages, ConverterFormatChipsSetTheCodecToTheContainersDefault) {
  addInputs("videoConverter", 1);
  PageHost<VideoConverter> host(*provider);
  EXPECT_EQ(chipNames(host.page), QStringList({"MP4", "MKV", "AVI", "MOV", "FLV", "WebM"}));
  EXPECT_TRUE(chip(host.page, "mp4")->isSelected());
  EXPECT_EQ(current<CodecPopUp>(host.page, "codecMenu")->faceText(), "H264");

  QTest::mouseClick(chip(host.page, "avi"), Qt::LeftButton);
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.formatConvertTo, "avi");
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.videoCodec, "mpeg4");
  // The click rebuilt the row, so the menu is fetched anew instead of being kept from the check
  // above.
  auto* codec = current<CodecPopUp>(host.page, "codecMenu");
  EXPECT_EQ(codec->faceText(), "MPEG4");
  QStringList names;
  // buildEntries hands its entries over to the caller, which must delete them.
  for (MyPopupMenuEntry* entry : codec->buildEntries()) {
    names << entry->value().toString();
    delete entry;
  }
  // The container's default, mpeg4, is not the first entry, so the default cannot be taken from
  // the menu order.
  EXPECT_EQ(names, QStringList({"h264", "mpeg4", "mpeg2"}));

  // Tapping the selected chip changes nothing, the codec included.
  *provider->tool<VideoConverterTasks>()->defaults.videoCodec = "mpeg2";
  // The default was written directly, so the page has to be told. The value mpeg2 differs from
  // AVI's default mpeg4, so a codec reset by the next click would show.
  provider->notify({"videoConverter"});
  QTest::mouseClick(chip(host.page, "avi"), Qt::LeftButton);
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.videoCodec, "mpeg2");
}

TEST_F(VideoPages, ConverterPanelWritesOnlyTheFilesRecordAndAnnouncesTheFilesWrite) {
  const InputVideoList inputs = addInputs("videoConverter", 1);
  int changed = 0;
  QStringList announced;
  QObject::connect(&provider->tool<VideoConverterTasks>()->options(), &OptionsModel::changed,
                   &provider->tool<VideoConverterTasks>()->options(),
                   [&](const QString& fileId, qsizetype) { announced << fileId; });
  // The panel gets its provider as an argument and so works without a page or window around it.
  VideoConverterInOptions panel(inputs[0], [&] { ++changed; }, nullptr, provider.get());
  auto* format = panel.findChild<ChangeFormatPopup*>("formatMenu");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->faceText(), "MP4");
  // A disabled entry must be ignored even when selected by code: no callback runs, and the count
  // starts from zero for the next choice.
  format->select(QString("copy"));  // greyed in the panel
  EXPECT_EQ(changed, 0);
  format->select(QString("avi"));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(inputs[0]->converterOptions.formatConvertTo, "avi");
  EXPECT_EQ(inputs[0]->converterOptions.videoCodec, "mpeg4");
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.formatConvertTo, "mp4");
  // The choice changes two values, container and codec, but is announced once, under the file's
  // id.
  EXPECT_EQ(announced, QStringList{inputs[0]->id}) << "the file's write, not the tool's";
  EXPECT_FALSE(provider->rebuildKeys.contains("videoConverter")) << "a value builds no page";

  // A new panel shows the file's own values, the codec menu following the file's container.
  VideoConverterInOptions again(inputs[0], {}, nullptr, provider.get());
  auto* codec = again.findChild<CodecPopUp*>("codecMenu");
  EXPECT_EQ(codec->faceText(), "MPEG4");
  const QList<MyPopupMenuEntry*> entries = codec->buildEntries();
  // Three entries are AVI's codecs, although the tool's default container is still mp4.
  EXPECT_EQ(entries.size(), 3);
  qDeleteAll(entries);
}

TEST_F(VideoPages, CompressorPanelShowsTheGlobalQualityUntilTheFileHasItsOwn) {
  const InputVideoList inputs = addInputs("videoCompressor", 1);
  *provider->tool<VideoCompressorTasks>()->defaults.crf = "17";
  // The file has no quality of its own yet, so the panel falls back to the default of 17, shown as
  // "High Quality".
  VideoCompressorInOptions panel(inputs[0], {}, nullptr, provider.get());
  auto* quality = panel.findChild<CompressPopUp*>("qualityMenu");
  ASSERT_NE(quality, nullptr);
  EXPECT_EQ(quality->faceText(), "High Quality");
  quality->select(QString("30"));
  EXPECT_EQ(inputs[0]->compressorOptions.crf, "30");
  // The choice of 30 went to the file's record alone; the tool's default stays 17 for the other
  // files.
  EXPECT_EQ(*provider->tool<VideoCompressorTasks>()->defaults.crf, "17");
  VideoCompressorInOptions again(inputs[0], {}, nullptr, provider.get());
  EXPECT_EQ(again.findChild<CompressPopUp*>("qualityMenu")->faceText(), "Low Quality");
  auto* format = again.findChild<ChangeFormatPopup*>("formatMenu");
  // Choosing a quality leaves the container unset, which the menu shows as "Same as input".
  EXPECT_EQ(format->faceText(), "Same as input");
}

TEST_F(VideoPages, OptionsTestIgnoresTheTrimAndClearingKeepsIt) {
  auto input = fakeInput("/in/a.mp4");
  input->converterOptions.start = 1s;
  input->converterOptions.end = 2s;
  input->compressorOptions.start = 1s;
  input->compressorOptions.end = 2s;
  // A trim on its own does not count as an option, though it sits in the same record.
  EXPECT_FALSE(VideoConverter::hasConverterOptions(*input));
  EXPECT_FALSE(VideoCompressor::hasCompressorOptions(*input));
  // One setting besides the trim is enough to make each test true.
  input->converterOptions.quality = "480p";
  input->compressorOptions.percentage = 80;
  EXPECT_TRUE(VideoConverter::hasConverterOptions(*input));
  EXPECT_TRUE(VideoCompressor::hasCompressorOptions(*input));
  VideoConverter::clearConverterOptions(*input);
  VideoCompressor::clearCompressorOptions(*input);
  EXPECT_FALSE(input->converterOptions.quality.has_value());
  EXPECT_FALSE(input->compressorOptions.percentage.has_value());
  EXPECT_EQ(input->converterOptions.start, std::chrono::microseconds(1s));
  EXPECT_EQ(input->compressorOptions.end, std::chrono::microseconds(2s));
}

TEST_F(VideoPages, ActionQueuesTheSelectionInItsOrderElseTheWholeListAndKeepsTheSelection) {
  const InputVideoList inputs = addInputs("videoCompressor", 5);
  PageHost<VideoCompressor> host(*provider);
  // The selection runs against the list order, so the queue shows which of the two orders was
  // used.
  provider->tool<VideoCompressorTasks>()->selected = {inputs[3], inputs[1]};
  host.page->runAction();
  // Outputs are added after runAction has returned, hence the wait before the queue is read.
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.size() == 2; }));
  EXPECT_EQ(queuedInputs(), QStringList({"clip3.mp4", "clip1.mp4"}));
  EXPECT_EQ(provider->tool<VideoCompressorTasks>()->selected, (InputVideoList{inputs[3], inputs[1]}));

  provider->tool<VideoCompressorTasks>()->selected.clear();
  QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
  // The two outputs from the first action remain, and the five inputs of the whole list bring the
  // total to 7.
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.size() == 7; }));
  EXPECT_EQ(queuedInputs().mid(2), QStringList({"clip0.mp4", "clip1.mp4", "clip2.mp4", "clip3.mp4", "clip4.mp4"}));
  EXPECT_EQ(host.page->page()->actionButton()->label(), "Compress all");
}

TEST_F(VideoPages, SelectAllAndRemoveSelected) {
  const InputVideoList inputs = addInputs("videoConverter", 3);
  PageHost<VideoConverter> host(*provider);
  provider->tool<VideoConverterTasks>()->selected = {inputs[2]};
  host.page->toggleSelectAll();
  // The input already selected keeps its place at the front, and the others follow in list order:
  // 2, then 0 and 1.
  EXPECT_EQ(provider->tool<VideoConverterTasks>()->selected, (InputVideoList{inputs[2], inputs[0], inputs[1]}));
  // The header takes over the new selection only once the event loop has run.
  spin(1);
  EXPECT_TRUE(host.page->header()->params().allSelected);
  EXPECT_EQ(host.page->header()->params().selectedCount, 3);
  // With everything selected, the same call clears the selection.
  host.page->toggleSelectAll();
  EXPECT_TRUE(provider->tool<VideoConverterTasks>()->selected.isEmpty());

  provider->tool<VideoConverterTasks>()->selected = {inputs[0], inputs[2]};
  host.page->removeSelected();
  EXPECT_EQ(provider->inputVideos["videoConverter"], InputVideoList{inputs[1]});
  // Removed inputs must leave the selection too, or a later action would still queue them.
  EXPECT_TRUE(provider->tool<VideoConverterTasks>()->selected.isEmpty());
}

TEST_F(VideoPages, TrimRangeRowShowsAndClearsTheRangeAndTrimWaitsForItsEditor) {
  const InputVideoList inputs = addInputs("videoConverter", 1);
  inputs[0]->converterOptions.start = 65s;
  inputs[0]->converterOptions.end = 3725s;
  // An empty factory makes isAvailable false. It is set before the page is built so that the tile
  // is created without an editor.
  VideoTrimOpener::setFactory({});
  PageHost<VideoConverter> host(*provider);
  ASSERT_TRUE(waitUntil([&] { return host.page->findChild<TextLabel*>("trimRangeText") != nullptr; }));
  // 65 s reads 01:05, and 3725 s is 1 h 2 min 5 s, read 01:02:05: the hours appear only when there
  // are some. The two leading spaces belong to the label.
  EXPECT_EQ(host.page->findChild<TextLabel*>("trimRangeText")->label(), "  01:05 - 01:02:05");

  ASSERT_FALSE(VideoTrimOpener::isAvailable());
  TileChip* trim = nullptr;
  for (TileChip* chip : host.page->findChildren<TileChip*>()) {
    // The search also returns hidden chips, so only a visible one counts.
    if (chip->label() == "Trim" && chip->isVisible()) trim = chip;
  }
  ASSERT_NE(trim, nullptr);
  EXPECT_FALSE(trim->isEnabled());
  EXPECT_EQ(trim->toolTip(), "Trimming is not available yet");

  auto* clear = host.page->findChild<QWidget*>("clearTrim");
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(clear, Qt::LeftButton);
  // One click must clear both ends, since they make up a single range.
  EXPECT_FALSE(inputs[0]->converterOptions.start.has_value());
  EXPECT_FALSE(inputs[0]->converterOptions.end.has_value());
  registerTrimEditors();
}

TEST_F(VideoPages, RegisteredTrimEditorGetsTheRangeAndItsReportIsStored) {
  const InputVideoList inputs = addInputs("videoCompressor", 1);
  inputs[0]->compressorOptions.start = 2s;
  inputs[0]->compressorOptions.end = 6s;
  VideoTrimOpener::OnTrimmed report;
  QString title;
  VideoTrimOpener::Duration shownStart{}, shownEnd{};
  // The end comes before the start in this parameter list. Both have the same type, so the
  // compiler would not notice a swap.
  VideoTrimOpener::setFactory([&](const QString& t, const QString&, const std::optional<QString>&,
                                  VideoTrimOpener::Duration, VideoTrimOpener::Duration end,
                                  VideoTrimOpener::Duration start, VideoTrimOpener::OnTrimmed onTrimmed) {
    title = t;
    shownStart = start;
    shownEnd = end;
    // Keeping the callback lets the test report a range as the editor would when the user
    // finishes.
    report = std::move(onTrimmed);
    return new QWidget;
  });
  {
    PageHost<VideoCompressor> host(*provider);
    host.page->openTrim(inputs[0]);
    EXPECT_EQ(title, "Trim video");
    EXPECT_EQ(shownStart, std::chrono::microseconds(2s));
    EXPECT_EQ(shownEnd, std::chrono::microseconds(6s));
    ASSERT_TRUE(report);
    report(TrimRange::Range{3s, 4s});
    EXPECT_EQ(inputs[0]->compressorOptions.start, std::chrono::microseconds(3s));
    EXPECT_EQ(inputs[0]->compressorOptions.end, std::chrono::microseconds(4s));
    // The whole file is no trim: the record is left untrimmed and its row shows no range.
    host.page->openTrim(inputs[0]);
    // An empty range is how the editor reports that the whole file is kept.
    report(std::nullopt);
    EXPECT_FALSE(inputs[0]->compressorOptions.start.has_value());
    EXPECT_FALSE(inputs[0]->compressorOptions.end.has_value());
    // Time for the rebuilt row to drop its old widgets; until then the search could still find the
    // previous label.
    spin(50);
    EXPECT_EQ(host.page->findChild<QWidget*>("trimRangeText"), nullptr);
  }
  // The factory above refers to this test's local variables, so it must be replaced before they go
  // out of scope.
  registerTrimEditors();
}

}  // namespace
