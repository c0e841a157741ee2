// Every tool's summary line shows what is known of its task: while it waits, runs or after it
// failed, and after a success whose output could not be read, no arrow points at nothing and
// no question marks stand in for what is not known.

#include <functional>
#include <string>
#include <vector>

#include <QStringList>
#include <gtest/gtest.h>

#include "models/output_file.h"
#include "utils/task_helper/video_stream.h"
#include "widgets/output_widgets/audio_converter_subtitle.h"
#include "widgets/output_widgets/audio_extractor_subtitle.h"
#include "widgets/output_widgets/change_speed_subtitle.h"
#include "widgets/output_widgets/compressor_subtitle.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/output_widgets/flip_rotate_subtitle.h"
#include "widgets/output_widgets/gif_image_compressor_subtitle.h"
#include "widgets/output_widgets/gif_maker_subtitle.h"
#include "widgets/output_widgets/image_compressor_subtitle.h"
#include "widgets/output_widgets/image_converter_subtitle.h"
#include "widgets/output_widgets/image_crop_flip_rotate_subtitle.h"
#include "widgets/output_widgets/image_resizer_subtitle.h"
#include "widgets/output_widgets/resizer_subtitle.h"

namespace {

using SummaryTexts = std::function<QStringList(const OutputFile&, bool pending)>;

// `name` is used only in a failure message, `from` picks the kind of record built, and `texts` is
// the function under test, whose flag is true for every status but success.
struct SummaryTextsTool {
  const char* name;
  TaskFrom from;
  SummaryTexts texts;
};

// Only the size varies between calls, so an input and an output built here agree in name, length
// and frame size. The stream sits under key 0 of the map.
MediaInformation summaryTextsMedia(const QString& bytes) {
  MediaInformation info;
  info.fileFormatInfo.filename = "/in/clip.mov";
  info.fileFormatInfo.size = bytes;
  info.fileFormatInfo.duration = "60.000000";
  VideoStream stream;
  stream.width = 1920;
  stream.height = 1080;
  info.videoStreams.emplace(0, stream);
  return info;
}

// A record of `from` with every tool's options at their defaults; `made` gives it what a
// success reads of its output.
OutputFile summaryTextsRecord(TaskFrom from, OutputStatus status, bool made) {
  // The media and the picture below carry the same byte count, 217067, so video and image tools
  // start from one input size.
  OutputFile file(from, summaryTextsMedia("217067"), "/in/clip.mov", status);
  file.inputImageInfo = ImageInfoX{217067, 4000, 2810, "png"};
  // The options are filled whatever `from` is, so one builder serves video, audio and image tools
  // alike, and no summary meets an option set that is absent.
  file.compressorOptions = CompressorOptions{};
  file.converterOptions = ConverterOptions{};
  file.changeSpeedOptions = ChangeSpeedOptions{};
  file.audioExtractorOptions = AudioExtractorOptions{};
  file.gifMakerOptions = GifMakerOptions{};
  file.videoReSizerOptions = VideoReSizerOptions{};
  file.videoFlipRotateOptions = VideoFlipRotateOptions{};
  file.audioConverterOptions = AudioConverterOptions{};
  file.imageCompressorOptions = ImageCompressorOptions{};
  file.imageConverterOptions = ImageConverterOptions{};
  file.imageResizerOptions = ImageResizerOptions{};
  file.imageGifCompressorOptions = ImageGifCompressorOptions{};
  file.imageEditorOptions = ImageEditorOptions{};
  // The path depends on the status, not on `made`: a success whose output was not read has a path
  // but no output information, which is the case where a size or a format may be unknown.
  if (status == OutputStatus::success) file.outputPath = "/out/clip_(1).mp4";
  if (made) {
    file.outputInfo = summaryTextsMedia("108533");
    // Half the input's width and height (4000 x 2810 becomes 2000 x 1405) and about half its
    // bytes, so before and after differ.
    file.outputImageInfo = ImageInfoX{108533, 2000, 1405, "png"};
  }
  return file;
}

// What is wrong with a summary line's texts; empty when nothing is.
std::string summaryTextsFaults(const QStringList& texts) {
  const QString arrow = QStringLiteral("→");
  QStringList faults;
  // The checks are independent, so one text can add several faults, and all of them reach the
  // failure message.
  for (const QString& text : texts) {
    if (text.trimmed().isEmpty()) faults << "an empty text";
    // Two marks in a row are needed; a single question mark passes.
    if (text.contains(QLatin1String("??"))) faults << "question marks in \"" + text + "\"";
    // A text that is exactly the arrow is a separator between its neighbours and passes here:
    // "mp4", "→", "mkv" has no fault, while the single text "mp4 →" has one. An arrow with spaces
    // around it is not equal to the separator, so it is reported.
    if (text != arrow && text.trimmed().endsWith(arrow)) faults << "an arrow to nothing in \"" + text + "\"";
  }
  // Catches the separator that the loop lets through, as in "mp4", "→". The emptiness test must
  // come first, since `last()` needs at least one element. A list without texts has no fault.
  if (!texts.isEmpty() && texts.last() == arrow) faults << "an arrow to nothing at the end";
  return faults.join("; ").toStdString();
}

}  // namespace

TEST(SummaryTexts, NoArrowPointsAtNothingAndNothingUnknownIsShownAsQuestionMarks) {
  // Change speed appears twice because its lengths and its sizes come from separate functions.
  // Flip / rotate needs a wrapper, as its texts do not depend on the pending flag.
  const std::vector<SummaryTextsTool> tools{
      {"video compressor", TaskFrom::videoCompressor, &CompressorSubtitle::sizeTexts},
      {"video converter", TaskFrom::videoConverter, &ConverterSubtitle::formatTexts},
      {"change speed lengths", TaskFrom::videoChangeSpeed, &ChangeSpeedSubtitle::lengthTexts},
      {"change speed sizes", TaskFrom::videoChangeSpeed, &ChangeSpeedSubtitle::sizeTexts},
      {"audio extractor", TaskFrom::audioExtractor, &AudioExtractorSubtitle::formatTexts},
      {"gif maker", TaskFrom::gifMaker, &GifMakerSubtitle::texts},
      {"video resizer", TaskFrom::videoResizer, &ResizerSubtitle::summaryTexts},
      {"flip / rotate", TaskFrom::videoFlipRotate,
       [](const OutputFile& f, bool) { return FlipRotateSubtitle::turnTexts(f); }},
      {"audio converter", TaskFrom::audioConverter, &AudioConverterSubtitle::formatTexts},
      {"image compressor", TaskFrom::imageCompressor, &ImageCompressorSubtitle::firstTexts},
      {"image converter", TaskFrom::imageConverter, &ImageConverterSubtitle::firstTexts},
      {"image resizer", TaskFrom::imageResizer, &ImageResizerSubtitle::firstTexts},
      {"image crop / flip / rotate", TaskFrom::imageCropFlipRotate, &ImageCropFlipRotateSubtitle::firstTexts},
      {"gif compressor", TaskFrom::gifCompressor, &GifImageCompressorSubtitle::firstTexts},
  };
  // `made` is true in one state only; the last two share the status success and differ just in
  // whether the output's information is there.
  const struct {
    const char* name;
    OutputStatus status;
    bool made;
  } states[] = {
      {"waiting", OutputStatus::inQueue, false},
      {"running", OutputStatus::running, false},
      {"failed", OutputStatus::failed, false},
      {"done", OutputStatus::success, true},
      {"done, output unread", OutputStatus::success, false},
  };
  for (const SummaryTextsTool& tool : tools) {
    for (const auto& state : states) {
      const OutputFile file = summaryTextsRecord(tool.from, state.status, state.made);
      // Pending here means "not a success", so a failed task is asked for its texts in the same
      // way as a waiting or running one.
      const QStringList texts = tool.texts(file, state.status != OutputStatus::success);
      EXPECT_EQ(summaryTextsFaults(texts), "")
          << tool.name << ", " << state.name << ": " << texts.join(" | ").toStdString();
    }
  }
}
