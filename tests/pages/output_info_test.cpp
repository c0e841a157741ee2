/*
 * Hand-built OutputFile records are given to the widgets that describe a finished task, and the
 * resulting text lines, count tiles, child widgets or click responses are checked. Nothing is
 * converted or read from the made-up paths, so each expected value follows from the fields filled
 * in beforehand. A record's task kind, paths and media or image details must be set before a
 * widget is built from it. Most panel tests then search the input and output columns for child
 * widgets, while the last one opens the panel in a layer and sends real mouse clicks.
 */
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "models/output_file.h"
#include "pages/pages_test_support.h"
#include "support/wait.h"
#include "utils/task_helper/audio_stream.h"
#include "widgets/capital_case.h"
#include "widgets/dialog_box.h"
#include "widgets/get_output_info.h"
#include "widgets/image_file_info.h"
#include "widgets/output_info_tile.h"
#include "widgets/overlay_layer.h"
#include "widgets/video_file_info.h"

namespace {

using namespace pages_test;

// The size is 3 << 20 = 3145728 bytes, which the panel prints as "3.00 MB". The second stream is
// stored under key 1 while its own index is 3, so the expected heading "STREAM 1" shows that
// numbering does not come from the index field.
MediaInformation audioWithTags() {
  MediaInformation info = audioInfo(125, 3 << 20, "320000", 44100);
  info.fileFormatInfo.tags = Json{{"major_brand", "M4A "}, {"title", "Song"}};
  AudioStream second;
  second.index = 3;
  second.codec_name = "aac";
  second.sample_rate = "48000";
  second.tags = Json{{"language", "eng"}};
  info.audioStreams.emplace(1, second);
  return info;
}

// Facts are printed as "Name: value", so a line without a colon is taken for a heading. A heading
// that contained a colon would be dropped from the result.
QStringList headings(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) {
    if (!line.contains(':')) out << line;
  }
  return out;
}

}  // namespace

TEST(OutputInfo, CapitalCaseSplitsWordsAsThePlatformDoes) {
  struct Case {
    QString in;
    QString out;
  };
  // Each row pins one splitting rule. Runs of separators collapse and outer ones vanish, an
  // apostrophe does not split, and digits stay with their word. In "HTTPServer" the last capital
  // of the run starts the next word, giving "Http" and "Server".
  const Case cases[] = {
      {"file size", "File Size"},     {"no of streams", "No Of Streams"}, {"extensionName", "Extension Name"},
      {"major_brand", "Major Brand"}, {"HTTPServer", "Http Server"},      {"codec long name", "Codec Long Name"},
      {"  __a--b  ", "A B"},          {"don't stop", "Don't Stop"},       {"h264Profile2", "H264 Profile2"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(capitalCase(c.in), c.out) << c.in.toStdString();
}

TEST(OutputInfo, AnAudioConversionShowsFormatMetadataAndOnlyAudioStreams) {
  ensureCache();
  OutputFile file(TaskFrom::audioConverter, audioWithTags(), "/in/song.m4a", OutputStatus::success);
  file.outputPath = "/out/song.mp3";
  file.outputInfo = audioInfo(125, 2 << 20, "192000", 44100);
  // The flag picks the side: false reads the input details, while true, used further down, reads
  // outputInfo.
  auto* input = new VideoFileInfo(file, false);
  Window window(input, QSize(300, 800));
  const QStringList lines = input->lines();
  // STREAM METADATA appears once although there are two streams, because only the second was given
  // tags.
  EXPECT_EQ(headings(lines), QStringList({"METADATA", "Audio Streams", "STREAM 0", "STREAM 1", "STREAM METADATA"}));
  EXPECT_TRUE(lines.contains("File Size: 3.00 MB"));
  // The blank after "M4A" is part of the tag value and must survive untrimmed.
  EXPECT_TRUE(lines.contains("Major Brand: M4A "));
  EXPECT_TRUE(lines.contains("Language: eng"));
  EXPECT_TRUE(lines.contains("No Of Streams: 2"));
  // The tags sit right under METADATA, in their order.
  EXPECT_EQ(lines.indexOf("Major Brand: M4A ") - lines.indexOf("METADATA"), 1);
  EXPECT_EQ(lines.indexOf("Title: Song") - lines.indexOf("METADATA"), 2);

  VideoFileInfo output(file, true);
  // No format tags: the heading stays with nothing under it; a stream without tags has no
  // STREAM METADATA.
  EXPECT_EQ(headings(output.lines()), QStringList({"METADATA", "Audio Streams", "STREAM 0"}));
}

TEST(OutputInfo, MergersAndEditorExportsCountTheirInputs) {
  ensureCache();
  OutputFile merge(TaskFrom::videoMerger, MediaInformation(), "/in/first.mp4", OutputStatus::success);
  merge.outputPath = "/out/merged_file.mp4";
  merge.outputInfo = videoInfo(10, 640, 480, 1000, 1000);
  // Three default-constructed entries are enough, since the tile depends only on how many there
  // are.
  merge.videoMergerOptions = std::vector<VideoMergerOptions>(3);
  GetOutputInfo mergePanel(merge);
  auto tiles = mergePanel.inputColumn()->findChildren<OutputInfoTile*>();
  // This is an assertion that stops the test, because the next lines index tiles[0].
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles[0]->label(), "No. of input files");
  EXPECT_EQ(tiles[0]->value(), "3");
  // A merge has several inputs, so the input side shows the count and no details, even though the
  // record carries an input path ending in .mp4.
  EXPECT_EQ(mergePanel.inputColumn()->findChildren<VideoFileInfo*>().size(), 0);
  EXPECT_EQ(mergePanel.size(), QSize(500, 500));

  using std::chrono::seconds;
  std::vector<ClipModel> clips;
  for (int i = 0; i < 4; ++i) clips.emplace_back(seconds(0), seconds(2), "clip", QSizeF(320, 240), seconds(2), "/in/c.mp4");
  // The trailing underscore is needed because export is a C++ keyword.
  OutputFile export_(TaskFrom::videosPlayground, MediaInformation(), "/out/project.mp4", OutputStatus::success);
  export_.outputPath = "/out/project.mp4";
  export_.videoEditorOptions = VideoEditorOptions("p1", clips, 1.0, "1:1", seconds(8), "project", "/out", {}, "blur");
  GetOutputInfo exportPanel(export_);
  tiles = exportPanel.inputColumn()->findChildren<OutputInfoTile*>();
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles[0]->label(), "No. of clips");
  EXPECT_EQ(tiles[0]->value(), "4");
  // outputInfo was not filled in for this record, yet the output side still gets its details
  // widget.
  EXPECT_EQ(exportPanel.outputColumn()->findChildren<VideoFileInfo*>().size(), 1);

  OutputFile audioMerge(TaskFrom::audioMerger, MediaInformation(), "/in/a.mp3", OutputStatus::success);
  audioMerge.outputPath = "/out/merged_file.mp3";
  audioMerge.audioMergerOptions = std::vector<AudioMergerOptions>(2);
  GetOutputInfo audioPanel(audioMerge);
  tiles = audioPanel.inputColumn()->findChildren<OutputInfoTile*>();
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles[0]->value(), "2");
}

TEST(OutputInfo, FactsAreChosenByTheExtensionInAnyLetterCase) {
  struct Case {
    QString path;
    bool hasMedia;
    bool hasImage;
    GetOutputInfo::Facts facts;
  };
  // The extension is judged first: .txt gives none even with media details present, and the dot in
  // the folder name "/a.b" does not count as one. For .gif the available details decide, so the
  // same extension yields image facts in one row and media facts in another. A .JPeG with both
  // kinds present gives image facts.
  const Case cases[] = {
      {"/a/clip.mp4", true, false, GetOutputInfo::Facts::media},
      {"/a/clip.MP4", true, false, GetOutputInfo::Facts::media},  // accepted as input: shows its facts
      {"/a/song.FLAC", true, false, GetOutputInfo::Facts::media},
      {"/a/photo.JPeG", true, true, GetOutputInfo::Facts::image},
      {"/a/small.gif", false, true, GetOutputInfo::Facts::image},  // the GIF compressor's output
      {"/a/made.gif", true, false, GetOutputInfo::Facts::media},   // the GIF maker's output
      {"/a/notes.txt", true, false, GetOutputInfo::Facts::none},
      {"/a.b/noextension", true, false, GetOutputInfo::Facts::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetOutputInfo::factsFor(c.path, c.hasMedia, c.hasImage), c.facts) << c.path.toStdString();
  }
}

TEST(OutputInfo, AnUpperCaseInputExtensionStillShowsItsFacts) {
  ensureCache();
  OutputFile file(TaskFrom::videoCompressor, videoInfo(5, 320, 240, 100, 100), "/in/CLIP.MP4", OutputStatus::success);
  file.outputPath = "/out/CLIP_compressed.MP4";
  file.outputInfo = videoInfo(5, 320, 240, 50, 50);
  GetOutputInfo panel(file);
  // This takes the upper-case rule through the whole panel: a case-sensitive match on ".MP4" would
  // leave both columns without details.
  EXPECT_EQ(panel.inputColumn()->findChildren<VideoFileInfo*>().size(), 1);
  EXPECT_EQ(panel.outputColumn()->findChildren<VideoFileInfo*>().size(), 1);
}

TEST(OutputInfo, ImageTasksShowSizeResolutionAndExtensionOnBothSides) {
  ensureCache();
  OutputFile file(TaskFrom::gifCompressor, MediaInformation(), "/in/anim.GIF", OutputStatus::success);
  file.outputPath = "/out/anim_small.gif";
  // Sizes are divided by 1024, so 4096 bytes read "4.00 KB" and 2048 read "2.00 KB". The output's
  // lower-case "gif" is expected in capitals, like the input's.
  file.inputImageInfo = ImageInfoX{4096, 320, 240, "GIF"};
  file.outputImageInfo = ImageInfoX{2048, 320, 240, "gif"};
  GetOutputInfo panel(file);
  // The checks below rely on the input side coming before the output side in this list.
  const auto sides = panel.findChildren<ImageFileInfo*>();
  ASSERT_EQ(sides.size(), 2);
  EXPECT_EQ(sides[0]->lines(), QStringList({"Size: 4.00 KB", "Resolution: 320 x 240", "Extension Name: GIF"}));
  EXPECT_EQ(sides[1]->lines(), QStringList({"Size: 2.00 KB", "Resolution: 320 x 240", "Extension Name: GIF"}));
}

TEST(OutputInfo, AClickOutsideThePanelClosesItsFrame) {
  ensureCache();
  auto* page = new QWidget;
  Window window(page, QSize(810, 620));
  OutputFile file(TaskFrom::videoConverter, videoInfo(5, 320, 240, 100, 100), "/in/a.mp4", OutputStatus::success);
  file.outputPath = "/out/a.mkv";
  file.outputInfo = videoInfo(5, 320, 240, 90, 90);
  auto* panel = new GetOutputInfo(file);
  OverlayLayer* layer = openDialogFrame(page, panel, false);
  ASSERT_NE(layer, nullptr);
  // The pointer turns null if the layer is deleted, so the waits below test it before calling the
  // layer.
  QPointer<OverlayLayer> guard(layer);
  // Clicks land where the panel rests once its entrance has run.
  ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isAnimating(); }));
  // Clicks are sent to the native window rather than to a widget, so Qt itself picks the receiver
  // under the point. That is why positions are given in the root's coordinates.
  QWindow* handle = window.root()->windowHandle();
  // The panel measures 500 by 500, so (250, 250) is its middle.
  const QPoint inside = panel->mapTo(window.root(), QPoint(250, 250));
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, inside);
  test_support::settle();  // a close would have begun by now
  EXPECT_FALSE(layer->isClosed()) << "a click inside keeps it open";
  // The window is 310 wider and 120 taller than the panel, and this point near the corner falls
  // outside it.
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // Either outcome counts as closed: the layer reports it, or it has already been deleted.
  EXPECT_TRUE(waitUntil([&] { return !guard || guard->isClosed(); }));
}
