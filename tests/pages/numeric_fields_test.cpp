// Every number field of the tool pages and the per-file panels keeps the number a task can use:
// a number typed or dragged past its range is brought into it, stored so, and shown so. The
// metadata form's counts and year are plain lines that hold to theirs the same way, a track
// number to its total too. A minus typed first brings the least number, and every field shows the
// widest number of its range whole.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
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
#include "screens/video/video_gif_maker.h"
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

// Whether `line` shows `text` whole: the font's width of the text fits the line's text area, and
// with the cursor at the end (as after typing) no digit is scrolled out at the left.
void expectShownWhole(QLineEdit* line, const QString& text, const QString& where) {
  line->setText(text);
  line->setCursorPosition(int(text.size()));
  QStyleOptionFrame option;
  option.initFrom(line);
  option.rect = line->rect();
  option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
  // The line edit keeps 2 pixels inside its contents on each side.
  const QRect area = line->style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, line)
                         .marginsRemoved(line->textMargins())
                         .adjusted(2, 0, -2, 0);
  EXPECT_LE(QFontMetricsF(line->font()).horizontalAdvance(text), area.width())
      << where.toStdString() << " " << text.toStdString();
  EXPECT_EQ(line->cursorPositionAt(QPoint(area.left() + 1, line->height() / 2)), 0)
      << where.toStdString() << " " << text.toStdString();
}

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
  // A file of five tracks, whose form keeps a track number within them.
  const auto fiveTracks = std::make_shared<AudioMetadataOptions>();
  fiveTracks->totalTrackNo = QStringLiteral("5");
  const auto fiveTracksForm = [fiveTracks](TaskProvider&) { return new AudioMetadataFormPage(*fiveTracks, {}); };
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
      {"image compressor quality typed below zero", page<ImageCompressor>(), "qualityField", Leave::enter, "-5", "1",
       tool<ImageCompressorTasks>(&ImageCompressorOptions::quality)},
      {"GIF compressor file quality typed below zero", panel<ImageGifCompressorInOptions>(picture), "qualityField",
       Leave::focusOut, "-40", "1",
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
      {"metadata track number typed below zero", metadataForm, "field_Track No_first", Leave::focusOut, "-5", "1",
       tag(&AudioMetadataOptions::track)},
      {"metadata year typed below zero", metadataForm, "field_Year", Leave::enter, "-5", "1",
       tag(&AudioMetadataOptions::year)},
      {"metadata track number past its total", fiveTracksForm, "field_Track No_first", Leave::enter, "9999", "5",
       [fiveTracks](TaskProvider&) -> std::optional<int> {
         return fiveTracks->track ? std::optional<int>(fiveTracks->track->toInt()) : std::nullopt;
       }},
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
    EXPECT_TRUE(waitUntil([&] {
      QLineEdit* shown = lineOf(content, c.field);
      return shown && shown->text() == c.kept;
    }));
  }
}

TEST_F(NumericFields, EveryFieldShowsTheWidestNumberOfItsRangeWhole) {
  const auto picture = image("/in/photo.jpg");
  const auto clip = video("/in/clip.mp4");
  const auto song = audio("/in/song.mp3");
  const auto tags = std::make_shared<AudioMetadataOptions>();
  // The resizers show their number fields once a side is given.
  picture->resizerOptions.width = 640;
  picture->resizerOptions.height = 480;
  const struct {
    const char* name;
    std::function<QWidget*(TaskProvider&)> make;
  } holders[] = {
      {"image compressor", page<ImageCompressor>()},
      {"image compressor panel", panel<ImageCompressorInOptions>(picture)},
      {"GIF compressor", page<GifImageCompressor>()},
      {"GIF compressor panel", panel<ImageGifCompressorInOptions>(picture)},
      {"image resizer panel", panel<ImageResizerInOptions>(picture)},
      {"video resizer", page<VideoResizer>()},
      {"video resizer panel", panel<VideoResizerInOptions>(clip)},
      {"waveform video", page<WaveformVideo>()},
      {"waveform video panel", panel<AudioWaveformVideoInOptions>(song)},
      {"GIF maker", page<VideoGifMaker>()},
      {"GIF maker panel", panel<VideoGifMakerInOptions>(clip)},
      {"metadata form", [tags](TaskProvider&) { return new AudioMetadataFormPage(*tags, {}); }},
  };
  const QString gallery = qEnvironmentVariable("TERVIK_GALLERY_DIR");
  for (const auto& holder : holders) {
    for (const bool dark : {true, false}) {
      const QString where = QString::fromLatin1(holder.name) + (dark ? " (dark)" : " (light)");
      SCOPED_TRACE(where.toStdString());
      QWidget* content = holder.make(provider());
      Window window(content, QSize(810, 620), dark ? Fh::darkSet() : Fh::lightSet(), &provider());
      int fields = 0;
      for (NumericTextField* field : content->findChildren<NumericTextField*>()) {
        if (!field->isVisibleTo(window.root())) continue;
        ASSERT_TRUE(field->range().has_value()) << field->objectName().toStdString();
        for (const int number : {field->range()->least, field->range()->most}) {
          expectShownWhole(field->editor(), QString::number(number), where + " " + field->objectName());
        }
        ++fields;
      }
      // The metadata form's track and disc numbers and counts.
      for (QLineEdit* line : content->findChildren<QLineEdit*>()) {
        if (!line->objectName().endsWith(QLatin1String("_first")) &&
            !line->objectName().endsWith(QLatin1String("_second"))) {
          continue;
        }
        expectShownWhole(line, QString::number(OptionBounds::kTagCount.most), where + " " + line->objectName());
        ++fields;
      }
      EXPECT_GT(fields, 0);
      if (!gallery.isEmpty()) {
        QDir().mkpath(gallery);
        window.root()->grab().save(
            QDir(gallery).filePath(QString("widest_%1_%2.png").arg(holder.name).arg(dark ? "dark" : "light")));
      }
    }
  }
}

// Typed key by key: a decimal goes to the nearest whole number, a number past an int's reach to the
// range's edge it lies beyond, and a letter is refused with the rest kept. The number typed is
// reported before the field is left; the field shows the number kept once it is left.
TEST_F(NumericFields, TypedKeysAreRoundedClampedOrRefusedAndReportedAsTyped) {
  const struct {
    const char* name;
    WholeRange range;
    const char* keys;
    const char* whileTyped;  // the text before the field is left
    int reported;
    const char* kept;
  } cases[] = {
      {"a half-way width", OptionBounds::kVideoSide, "720.5", "720.5", 721, "721"},
      {"a decimal below the half", OptionBounds::kVideoSide, "720.4", "720.4", 720, "720"},
      {"a half-way rate", WholeRange{1, 50}, "12.5", "12.5", 13, "13"},
      {"eleven digits", OptionBounds::kVideoSide, "99999999999", "99999999999", OptionBounds::kVideoSide.most,
       "16384"},
      {"a letter among digits", OptionBounds::kVideoSide, "12a34", "1234", 1234, "1234"},
      {"a number in range", OptionBounds::kVideoSide, "420", "420", 420, "420"},
  };
  ASSERT_EQ(OptionBounds::kVideoSide.most, 16384);
  for (const auto& c : cases) {
    for (const bool enter : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (enter ? ", Enter" : ", focus moves on"));
      std::vector<int> reports;
      auto* holder = new QWidget;
      auto* field = new NumericTextField(2, [&reports](int value) { reports.push_back(value); }, "0", holder);
      field->setRange(c.range);
      auto* next = new QLineEdit(holder);
      next->move(0, 40);
      Window window(holder, QSize(300, 100));
      window.root()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.root()));
      field->editor()->setFocus();
      ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
      field->editor()->selectAll();
      QTest::keyClicks(field->editor(), QString::fromLatin1(c.keys));
      EXPECT_EQ(field->text(), QString::fromLatin1(c.whileTyped));
      ASSERT_FALSE(reports.empty()) << "reported as typed";
      EXPECT_EQ(reports.back(), c.reported);
      if (enter) {
        QTest::keyClick(field->editor(), Qt::Key_Return);
      } else {
        next->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return next->hasFocus(); }));
      }
      EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
      EXPECT_EQ(reports.back(), c.reported) << "leaving reports nothing else";
    }
  }
}

// A number pasted with spaces around it, a line end after it or a space between its thousands is
// the number it reads as, reported at once; a paste that holds anything else changes nothing.
TEST_F(NumericFields, APastedNumberWithSpacesIsTheNumberItReadsAs) {
  const struct {
    const char* name;
    QString pasted;
    QString shown;
    std::optional<int> reported;
  } cases[] = {
      {"spaces around it", QStringLiteral(" 800 "), QStringLiteral("800"), 800},
      {"a line end after it", QStringLiteral("800\n"), QStringLiteral("800"), 800},
      {"a space between thousands", QStringLiteral("1 280"), QStringLiteral("1280"), 1280},
      {"a thin space between thousands", QStringLiteral("1\u2009280"), QStringLiteral("1280"), 1280},
      {"a no-break space between thousands", QStringLiteral("1\u00a0280"), QStringLiteral("1280"), 1280},
      {"a letter in it", QStringLiteral("8a0"), QStringLiteral("2"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> reports;
    auto* holder = new QWidget;
    auto* field = new NumericTextField(
        2, [&reports](int value) { reports.push_back(value); }, "0", holder);
    field->setRange(OptionBounds::kVideoSide);
    Window window(holder, QSize(300, 100));
    window.root()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.root()));
    field->editor()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
    field->editor()->selectAll();
    QApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(field->editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), c.shown);
    if (c.reported) {
      ASSERT_FALSE(reports.empty()) << "reported as pasted";
      EXPECT_EQ(reports.back(), *c.reported);
    } else {
      EXPECT_TRUE(reports.empty());
    }
  }
}
