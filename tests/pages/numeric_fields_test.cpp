// Every number field of the tool pages and the per-file panels keeps the number a task can use:
// a number typed or dragged past its range is brought into it, stored so, and shown so. The
// metadata form's counts are plain lines that hold to theirs the same way.

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/audio/audio_metadata_form_page.h"
#include "screens/audio/audio_waveform_video_in_options.h"
#include "screens/audio/waveform_video.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_resizer.h"
#include "screens/video/video_gif_maker_in_options.h"
#include "screens/video/video_resizer.h"
#include "screens/video/video_resizer_in_options.h"
#include "widgets/accent_line_edit.h"
#include "widgets/numeric_text_field.h"

namespace {

using namespace pages_test;

enum class Leave { enter, focusOut, drag };

struct FieldCase {
  const char* name;
  // The page or panel that holds the field, made over the state holder.
  std::function<QWidget*(TaskProvider&)> make;
  const char* field;
  Leave leave;
  const char* typed;  // the text typed, or the pixels dragged
  const char* kept;
  // The number the owner stored.
  std::function<std::optional<int>(TaskProvider&)> stored;
};

template <class Page>
std::function<QWidget*(TaskProvider&)> page() {
  return [](TaskProvider& p) { return new Page(&p, nullptr); };
}

template <class Panel, class Input>
std::function<QWidget*(TaskProvider&)> panel(std::shared_ptr<Input> input) {
  return [input](TaskProvider& p) { return new Panel(input, {}, nullptr, &p); };
}

template <class Tasks, class Options>
std::function<std::optional<int>(TaskProvider&)> tool(std::optional<int> Options::*field) {
  return [field](TaskProvider& p) -> std::optional<int> { return p.tool<Tasks>()->defaults.*field; };
}

template <class Input, class Record>
std::function<std::optional<int>(TaskProvider&)> own(std::shared_ptr<Input> input, Record Input::*record,
                                                     std::optional<int> Record::*field) {
  return [input, record, field](TaskProvider&) { return (*input).*record.*field; };
}

// The line a field is typed into: a number field's own, or a plain line of that name.
QLineEdit* lineOf(QWidget* content, const char* name) {
  if (auto* number = content->findChild<NumericTextField*>(name)) return number->editor();
  return content->findChild<QLineEdit*>(name);
}

void leaveField(QLineEdit* line, Leave leave, const QString& typed) {
  if (leave == Leave::drag) {
    qobject_cast<NumericTextField*>(line->parentWidget())->dragBy(typed.toDouble());
    return;
  }
  line->clear();
  QTest::keyClicks(line, typed);
  if (leave == Leave::enter) {
    QTest::keyClick(line, Qt::Key_Return);
  } else {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(line, &out);
  }
}

class NumericFields : public PagesTest {};

}  // namespace

TEST_F(NumericFields, ANumberPastItsRangeIsKeptAtTheRangesEdgeAndShownSo) {
  const auto picture = image("/in/photo.jpg");
  const auto clip = video("/in/clip.mp4");
  const auto song = audio("/in/song.mp3");
  const auto gifClip = video("/in/gif.mp4");
  const auto tags = std::make_shared<AudioMetadataOptions>();
  const auto metadataForm = [tags](TaskProvider&) { return new AudioMetadataFormPage(*tags, {}); };
  const auto tag = [tags](std::optional<QString> AudioMetadataOptions::*field) {
    return [tags, field](TaskProvider&) -> std::optional<int> {
      return (*tags).*field ? std::optional<int>(((*tags).*field)->toInt()) : std::nullopt;
    };
  };
  const FieldCase cases[] = {
      {"image compressor quality above 100", page<ImageCompressor>(), "qualityField", Leave::enter, "150", "100",
       tool<ImageCompressorTasks>(&ImageCompressorOptions::quality)},
      {"image compressor file quality of 0", panel<ImageCompressorInOptions>(picture), "qualityField", Leave::focusOut,
       "0", "1", own(picture, &InputImage::compressorOptions, &ImageCompressorOptions::quality)},
      {"GIF compressor quality dragged past 100", page<GifImageCompressor>(), "qualityField", Leave::drag, "500", "100",
       tool<GifCompressorTasks>(&ImageGifCompressorOptions::quality)},
      {"GIF compressor file quality above 100", panel<ImageGifCompressorInOptions>(picture), "qualityField",
       Leave::enter, "250", "100",
       own(picture, &InputImage::gifCompressorOptions, &ImageGifCompressorOptions::quality)},
      {"image resizer width past a picture's", page<ImageResizer>(), "widthField", Leave::enter, "999999", "65535",
       tool<ImageResizerTasks>(&ImageResizerOptions::width)},
      {"image resizer file width of 0", panel<ImageResizerInOptions>(picture), "widthField", Leave::focusOut, "0", "1",
       own(picture, &InputImage::resizerOptions, &ImageResizerOptions::width)},
      {"video resizer width past a frame's", page<VideoResizer>(), "widthField", Leave::enter, "40000", "16384",
       tool<VideoResizerTasks>(&VideoReSizerOptions::width)},
      {"video resizer file height of 1", panel<VideoResizerInOptions>(clip), "heightField", Leave::enter, "1", "2",
       own(clip, &InputVideo::videoReSizerOptions, &VideoReSizerOptions::height)},
      {"waveform width past a frame's", page<WaveformVideo>(), "widthField", Leave::focusOut, "99999", "16384",
       tool<AudioWaveformTasks>(&AudioWaveformOptions::width)},
      {"waveform file height of 1", panel<AudioWaveformVideoInOptions>(song), "heightField", Leave::enter, "1", "2",
       own(song, &InputAudio::audioWaveformOptions, &AudioWaveformOptions::height)},
      {"GIF maker file rate above 50", panel<VideoGifMakerInOptions>(gifClip), "fpsField", Leave::enter, "120", "50",
       [gifClip](TaskProvider&) -> std::optional<int> {
         const auto& rate = gifClip->gifMakerOptions.framerate;
         return rate ? std::optional<int>(rate->toInt()) : std::nullopt;
       }},
      {"metadata track count past four digits", metadataForm, "field_Track No_second", Leave::enter, "123456", "9999",
       tag(&AudioMetadataOptions::totalTrackNo)},
      {"metadata disc number 0", metadataForm, "field_Disk No_first", Leave::focusOut, "0", "1",
       tag(&AudioMetadataOptions::tpaDiskNo)},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* content = c.make(provider());
    Window window(content, QSize(760, 520), Fh::darkSet(), &provider());
    QPointer<QLineEdit> field = lineOf(content, c.field);
    ASSERT_NE(field, nullptr);
    leaveField(field, c.leave, c.typed);
    EXPECT_EQ(c.stored(provider()), std::optional<int>(QString(c.kept).toInt()));
    // The field typed into shows the number kept, and so does the one a page builds again.
    if (field) {
      EXPECT_EQ(field->text(), c.kept);
    }
    EXPECT_TRUE(waitUntil(
        [&] {
          QLineEdit* shown = lineOf(content, c.field);
          return shown && shown->text() == c.kept;
        },
        10000));
  }
}
