/*
 * Checks the text and widgets that summarise converter and compressor tasks, without running a
 * conversion. Small builders make a MediaInformation or an OutputFile by hand, and the tests pass
 * these records to the static text functions, to the subtitle widgets or to the registry that
 * chooses a widget for a record. The boolean argument separates a pending task, described by its
 * chosen options, from a finished one, described by its outputInfo, so a test fills in outputInfo
 * before it passes false.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "models/output_file.h"
#include "theme.h"
#include "utils/task_helper/video_stream.h"
#include "widgets/output_widgets/compressor_subtitle.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/text_label.h"
#include "widgets/trim_text.h"

namespace {

using namespace std::chrono_literals;

// With the default width of 0 no stream is added, so the result carries a byte count and no
// picture size. A height given without a width is ignored.
MediaInformation sizedInfo(const QString& bytes, int width = 0, int height = 0) {
  MediaInformation info;
  info.fileFormatInfo.size = bytes;
  if (width > 0) {
    VideoStream stream;
    stream.width = width;
    stream.height = height;
    info.videoStreams.emplace(0, stream);
  }
  return info;
}

// outputInfo stays unset, as for a task that has not run; a test that wants the finished look sets
// it afterwards.
OutputFile converterRecord(const QString& quality) {
  OutputFile file(TaskFrom::videoConverter, sizedInfo("1000"), "/in/clip.mkv", OutputStatus::inQueue);
  file.outputPath = "/in/clip_(1).mp4";
  ConverterOptions options;
  options.formatConvertTo = "mp4";
  options.videoCodec = "h264";
  options.quality = quality;
  file.converterOptions = options;
  return file;
}

TEST(ConverterSubtitle, PendingShowsTheChosenFormatAndPresetThenTheOutputsSize) {
  OutputFile file = converterRecord("720p");
  EXPECT_EQ(ConverterSubtitle::formatTexts(file, true), QStringList({"MKV", "→", "MP4", "H264", "720p"}));
  file.outputInfo = sizedInfo("500", 1280, 720);
  EXPECT_EQ(ConverterSubtitle::formatTexts(file, false), QStringList({"MKV", "→", "MP4", "H264", "1280 x 720"}));
  // A quality of "copy" adds no fifth entry, as there is no chosen preset to show.
  EXPECT_EQ(ConverterSubtitle::formatTexts(converterRecord("copy"), true), QStringList({"MKV", "→", "MP4", "H264"}));
}

TEST(ConverterSubtitle, BadgeAndTrimLine) {
  OutputFile file = converterRecord("copy");
  file.converterOptions->start = 5s;
  file.converterOptions->end = 80s;
  ConverterSubtitle view(file, true);
  QStringList texts;
  for (TextLabel* label : view.findChildren<TextLabel*>()) texts << label->label();
  EXPECT_TRUE(texts.contains("VIDEO CONVERTER"));
  EXPECT_NE(view.findChild<TrimText*>(), nullptr);
  // 5 s reads as 00:05, and 80 s carries over into minutes as 01:20.
  EXPECT_TRUE(texts.contains("00:05 - 01:20"));
}

TEST(CompressorSubtitle, PendingShowsTheTargetFormatAfterTheArrowAndNoSizeBadge) {
  OutputFile file(TaskFrom::videoCompressor, sizedInfo("1258291"), "/in/clip.webm", OutputStatus::running);
  CompressorOptions options;
  options.formatConvertTo = "copy";
  file.compressorOptions = options;
  // 1258291 / 1048576 is just under 1.2, hence 1.20 MB. The target "copy" names no format, so the
  // text falls back on the input's extension, WEBM.
  EXPECT_EQ(CompressorSubtitle::sizeTexts(file, true), QStringList({"1.20 MB", "→", "WEBM"}));
  CompressorSubtitle view(file, true);
  EXPECT_EQ(view.findChild<QWidget*>("sizeChangeBadge"), nullptr);
  // An explicit format replaces the extension and is shown in capitals however it was stored.
  file.compressorOptions->formatConvertTo = "Mkv";
  EXPECT_EQ(CompressorSubtitle::sizeTexts(file, true).last(), "MKV");
}

TEST(CompressorSubtitle, SizeBadgeTextsAndColours) {
  const QColor green = withOpacity(QColor::fromRgba(0xFF1D9965), 0.8);
  const QColor red = QColor::fromRgba(0xFFF44336);
  const struct {
    qint64 in, out;
    const char* text;
    QColor colour;
  } cases[] = {
      {1000, 400, "60.0% smaller", green},
      {1000, 1000, "0.0% larger", green},
      {800, 900, "-12.5% larger", red},
      {0, 0, "NaN% larger", green},
      {3, 1, "66.7% smaller", green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CompressorSubtitle::sizeChangeText(c.in, c.out), c.text);
    EXPECT_EQ(CompressorSubtitle::sizeChangeColor(c.in, c.out), c.colour);
  }
}

TEST(CompressorSubtitle, FinishedTaskShowsTheSizeBadge) {
  OutputFile file(TaskFrom::videoCompressor, sizedInfo("1000"), "/in/clip.mp4", OutputStatus::success);
  file.compressorOptions = CompressorOptions{};
  file.compressorOptions->formatConvertTo = "copy";
  file.outputInfo = sizedInfo("400", 160, 120);
  file.timeTook = 2500ms;
  // 1000 stays in bytes because the units step at 1024. The format follows the output's size here,
  // while a pending task has it straight after the arrow.
  EXPECT_EQ(CompressorSubtitle::sizeTexts(file, false), QStringList({"1000.00 B", "→", "400.00 B", "MP4"}));
  CompressorSubtitle view(file, false);
  auto* badge = view.findChild<TextLabel*>("sizeChangeBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->label(), "60.0% smaller");
}

TEST(VideoSummaries, BothToolsAreRegisteredForTheOutputsPage) {
  const OutputFile converter = converterRecord("copy");
  std::unique_ptr<QWidget> built(OutputSummaryRegistry::instance().build(converter, true));
  EXPECT_NE(dynamic_cast<ConverterSubtitle*>(built.get()), nullptr);
  // No compressorOptions are set, so the widget must also build from a record without them.
  OutputFile compressor(TaskFrom::videoCompressor, sizedInfo("1"), "/a.mp4", OutputStatus::inQueue);
  std::unique_ptr<QWidget> other(OutputSummaryRegistry::instance().build(compressor, true));
  EXPECT_NE(dynamic_cast<CompressorSubtitle*>(other.get()), nullptr);
}

}  // namespace
