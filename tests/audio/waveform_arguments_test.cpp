/*
 * Pins down, as exact text and numbers, how waveform video options become an ffmpeg command. A
 * file's own options are laid over the tool-wide ones, the merged result gives an even frame size
 * and a filter graph, and the command builder joins these with trimming, codec and output
 * arguments or throws QueueRefused. Tests that build the tool object run on the fixture, because
 * the tool needs its settings store; the rest call static functions or widgets directly. The last
 * groups cover the size fields' arithmetic, the colour panel's placement and the checkerboard's
 * pixels.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/image_with_size.h"
#include "providers/queue_refused.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "providers/tools/audio/waveform_size_rules.h"
#include "widgets/checkerboard_painter.h"
#include "widgets/wv_color_picker.h"

namespace {

using namespace std::chrono_literals;
using audio_test::fakeInput;

// The tool object needs the settings store its state holder opens.
class WaveformArgs : public audio_test::AudioTest {};

// The tool-wide options as the tool starts with them.
AudioWaveformOptions defaults() {
  // The provider is declared first because the tool is built from it; locals are destroyed in
  // reverse order, so it outlives the tool. The options are returned by value and outlive both.
  TaskProviderBase provider;
  AudioWaveformTasks tasks(provider);
  return tasks.defaults;
}

// Replaces the tool-wide options before resolving, so a test can vary either layer. The default
// argument is evaluated anew on each call, so one test's edits can't leak into the next.
AudioWaveformOptions resolvedFor(const InputAudio& input, const AudioWaveformOptions& tool = defaults()) {
  TaskProviderBase provider;
  AudioWaveformTasks tasks(provider);
  tasks.defaults = tool;
  return tasks.resolve(input);
}

// Lookup maps that bend the flat wave into a circle. One full turn spans 800 columns, taken modulo
// 400, so the wave goes round twice. The row is 400 minus twice the distance from the centre: the
// rim at radius 200 reads row 0, and the centre is clipped to 398. Factor 4 matches the fourfold
// upscale of the wave, and the added 2 aims at the middle of each enlarged pixel. The largest
// value is 4*398+2 = 1594, which is why the maps need 16-bit grey.
const QString kCircleMaps400 =
    "nullsrc=s=400x400:d=1:r=1,format=gray16le,geq=lum='4*clip(mod((2*400/(2*PI))*(PI+atan2(0.5*400-Y,X-400/2)),400),"
    "0,400-2)+(4-1)/2+0.5'[xm];"
    "nullsrc=s=400x400:d=1:r=1,format=gray16le,geq=lum='4*clip(400-2*hypot(0.5*400-Y,X-400/2),0,400-2)+(4-1)/2+0.5'[ym];"
    "[v][xm][ym]remap=format=color[vout];";

// The whole text is compared since filter order and pad labels carry meaning. The odd height 401
// shows the line wave's height is halved with the fraction dropped: 200. The colour forms need
// shortest=1 because a lavfi colour source has no end of its own.
TEST(WaveformGraphs, TheFourFormsAreGolden) {
  EXPECT_EQ(AudioWaveformTasks::lineColorGraph(400, 401, "#ffffff", "cline"),
            "[0:a]compand,showwaves=size=400x200:colors=#ffffff:draw=full:r=22:mode=cline[v];"
            "[1:v][v]overlay=(W-w)/2:(H-h)/2:shortest=1,format=yuv420p[outv]");
  // The picture is fitted inside the frame and padded around: 400*1080/1920 is 225, lowered to the
  // even 224. The upright picture in the circle form below gives the mirrored 224:400.
  EXPECT_EQ(AudioWaveformTasks::linePictureGraph(400, 400, "#ff0000", "p2p", QSize(1920, 1080)),
            "[0:a]showwaves=size=400x200:colors=#ff0000:draw=full:mode=p2p[v];"
            "[1:v]scale=400:224,pad=400:400:(400-iw)/2:(400-ih)/2[scaledimg];"
            "[scaledimg][v]overlay=(W-w)/2:(H-h)/2[outv]");
  EXPECT_EQ(AudioWaveformTasks::circleColorGraph(400, 400, "#ffffff", "cline"),
            "[0:a]compand,showwaves=size=400x400:colors=#ffffff:draw=full:mode=cline,format=rgba,format=yuva444p,"
            "scale=iw*4:ih*4:flags=bilinear[v];" +
                kCircleMaps400 + "[1:v][vout]overlay=format=auto:shortest=1,format=yuv420p[outv]");
  EXPECT_EQ(AudioWaveformTasks::circlePictureGraph(400, 400, "#ffffff", "line", QSize(1080, 1920)),
            "[0:a]compand,showwaves=size=400x400:colors=#ffffff:draw=full:mode=line,format=rgba,format=yuva444p,"
            "scale=iw*4:ih*4:flags=bilinear[v];" +
                kCircleMaps400 +
                "[1:v]scale=224:400,pad=400:400:(400-iw)/2:(400-ih)/2[scaledimg];"
                "[scaledimg][vout]overlay=(W-w)/2:(H-h)/2[outv]");
}

TEST_F(WaveformArgs, WaveformArguments_DefaultsMakeTheCircleOverBlue) {
  auto input = fakeInput("/music/song.mp3");
  const QStringList args = AudioWaveformTasks::_getFFmpegCommand(*input, resolvedFor(*input), "/music/song.mp4");
  // The graph refers to its inputs by position: the song must stay input 0 and the colour source
  // input 1, or [0:a] and [1:v] would name the wrong streams.
  const QStringList expected{"-i", "/music/song.mp3", "-progress", "pipe:1", "-y", "-f", "lavfi", "-i",
                             "color=c=#007AFF:s=400x400", "-filter_complex",
                             AudioWaveformTasks::circleColorGraph(400, 400, "#ffffff", "cline"), "-map", "[outv]",
                             "-map", "0:a", "-c:v", "libx264", "-c:a", "copy", "/music/song.mp4"};
  EXPECT_EQ(args, expected);
}

TEST_F(WaveformArgs, WaveformArguments_PictureFormsTakeThePictureAndLetTheContainerPickTheEncoder) {
  auto input = fakeInput("/music/song.mp3");
  input->audioWaveformOptions.background = "/pics/bg.png";
  // The background text names the picture and this record supplies its dimensions; the graph needs
  // both, as the scaled height is worked out from 1920 x 1080.
  input->audioWaveformOptions.backgroundImage = ImageWithSize{"/pics/bg.png", 1920, 1080};
  input->audioWaveformOptions.waveformType = "horizontal";
  input->audioWaveformOptions.start = 1500ms;
  input->audioWaveformOptions.end = 10s;
  const QStringList args = AudioWaveformTasks::_getFFmpegCommand(*input, resolvedFor(*input), "/out/song.mp4");
  // Both trim options stand before the song's -i, so they limit that input and not the picture.
  // The closing -t is the trimmed length, 10 - 1.5 = 8.5 seconds, and limits the output. With no
  // -c:v, ffmpeg picks the video encoder from the output's extension.
  const QStringList expected{"-ss", "1.5", "-to", "10.0", "-i", "/music/song.mp3", "-i", "/pics/bg.png",
                             "-progress", "pipe:1", "-y", "-filter_complex",
                             AudioWaveformTasks::linePictureGraph(400, 400, "#ffffff", "cline", QSize(1920, 1080)),
                             "-map", "[outv]", "-map", "0:a", "-pix_fmt", "yuv420p", "-c:a", "copy", "-t", "8.5",
                             "/out/song.mp4"};
  EXPECT_EQ(args, expected);
}

// Audio MP4 carries as it is is copied; everything else is encoded to AAC (WAV and FLAC
// inputs failed every task when the audio was always copied, and so did MP3 below 16 kHz).
TEST_F(WaveformArgs, WaveformArguments_AudioIsCopiedOnlyWhenMp4CarriesIt) {
  struct Case {
    const char* codec;
    const char* rate;
    const char* expected;
  };
  // The MP3 rows straddle the limit: 16000 is still copied, 12000 is not. AAC at 8000 is copied,
  // so the limit belongs to MP3 alone.
  for (const Case& c : {Case{"mp3", "44100", "copy"}, Case{"mp3", "16000", "copy"}, Case{"mp3", "12000", "aac"},
                        Case{"mp3", "8000", "aac"}, Case{"aac", "8000", "copy"}, Case{"alac", "96000", "copy"},
                        Case{"pcm_s16le", "44100", "aac"}, Case{"flac", "44100", "aac"},
                        Case{"vorbis", "44100", "aac"}, Case{"wmav2", "44100", "aac"}}) {
    MediaInformation info;
    AudioStream stream;
    stream.codec_name = c.codec;
    stream.sample_rate = c.rate;
    info.audioStreams[0] = stream;
    EXPECT_EQ(AudioWaveformTasks::audioCodecFor(info), c.expected) << c.codec << " at " << c.rate;
  }
  // With no audio stream to judge, the answer is to encode.
  EXPECT_EQ(AudioWaveformTasks::audioCodecFor(MediaInformation{}), "aac");
}

TEST_F(WaveformArgs, WaveformArguments_TaskSizeTakesThePictureWhenAskedAndStaysEven) {
  AudioWaveformOptions o = defaults();
  EXPECT_EQ(AudioWaveformTasks::taskSize(o), QSize(400, 400));
  o.height = 401;  // H.264 in 4:2:0 takes no odd side
  EXPECT_EQ(AudioWaveformTasks::taskSize(o), QSize(400, 400));
  // A picture record alone leaves the typed size in force; only useImageSize switches to it. Sides
  // are then lowered to an even whole number: 1921.7 becomes 1920, where rounding to the nearest
  // would give 1922.
  o.backgroundImage = ImageWithSize{"/p.png", 1921.7, 1080.2};
  EXPECT_EQ(AudioWaveformTasks::taskSize(o), QSize(400, 400));
  o.useImageSize = true;
  EXPECT_EQ(AudioWaveformTasks::taskSize(o), QSize(1920, 1080));
  o.useImageSize = false;
  o.width = 0;
  EXPECT_EQ(AudioWaveformTasks::taskSize(o), std::nullopt);
  // Width 1 lowered to an even number is 0, so it counts as no size, just like a typed 0.
  o.width = 1;
  EXPECT_EQ(AudioWaveformTasks::taskSize(o), std::nullopt);
}

// A picture record with a colour text is a colour background, at the picture's size when the
// use-image-size choice is on.
TEST_F(WaveformArgs, WaveformArguments_ColourTextWinsOverAPictureRecord) {
  auto input = fakeInput("/music/song.mp3");
  input->audioWaveformOptions.backgroundImage = ImageWithSize{"/pics/bg.png", 640, 360};
  input->audioWaveformOptions.useImageSize = true;
  // The background is still the default colour text, so the record lends only its 640 x 360 and
  // its path stays out of the arguments.
  const QStringList args = AudioWaveformTasks::_getFFmpegCommand(*input, resolvedFor(*input), "/o.mp4");
  EXPECT_TRUE(args.contains("color=c=#007AFF:s=640x360"));
  EXPECT_FALSE(args.contains("/pics/bg.png"));
}

// Nothing but "#RRGGBB" reaches a graph, a file name never does, and an emptied size is
// refused instead of queued.
TEST_F(WaveformArgs, WaveformArguments_RefusesWhatWouldChangeTheGraphOrCannotRun) {
  struct Case {
    const char* name;
    std::function<void(AudioWaveformOptions&)> edit;
  };
  // The second row begins with a valid colour, so checking only the start of the text would let it
  // through. The last row has a matching picture path but a size of 0 x 0, which cannot be scaled.
  const Case cases[] = {
      {"picture without a size", [](AudioWaveformOptions& o) { o.background = "/pics/x.png"; }},
      {"graph text as background", [](AudioWaveformOptions& o) { o.background = "#000000[1:v];movie=/etc/passwd"; }},
      {"named colour", [](AudioWaveformOptions& o) { o.background = "red"; }},
      {"blur", [](AudioWaveformOptions& o) { o.background = "blur"; }},
      {"wave colour with a graph", [](AudioWaveformOptions& o) { o.waveFormColors = "#ffffff:mode=x"; }},
      {"unknown mode", [](AudioWaveformOptions& o) { o.waveformMode = "cline[v];"; }},
      {"width 0", [](AudioWaveformOptions& o) { o.width = 0; }},
      {"height 0", [](AudioWaveformOptions& o) { o.height = 0; }},
      {"empty picture record", [](AudioWaveformOptions& o) {
         o.background = "/p.png";
         o.backgroundImage = ImageWithSize{"/p.png", 0, 0};
       }},
  };
  for (const Case& c : cases) {
    auto input = fakeInput("/music/song.mp3");
    AudioWaveformOptions resolved = resolvedFor(*input);
    // The edit comes after resolving, so the refusal has to come from the command builder itself
    // and not from the merge.
    c.edit(resolved);
    EXPECT_THROW(AudioWaveformTasks::_getFFmpegCommand(*input, resolved, "/o.mp4"), QueueRefused) << c.name;
  }
}

TEST_F(WaveformArgs, WaveformOptions_TheFileWinsFieldByFieldAndThePictureFallsBack) {
  AudioWaveformOptions tool = defaults();
  tool.backgroundImage = ImageWithSize{"/global.png", 800, 600};
  auto input = fakeInput("/music/song.mp3");
  input->audioWaveformOptions.useImageSize = true;
  input->audioWaveformOptions.waveformMode = "p2p";
  const AudioWaveformOptions r = resolvedFor(*input, tool);
  EXPECT_EQ(*r.waveformMode, "p2p");
  EXPECT_EQ(*r.waveformType, "circle");
  EXPECT_EQ(r.backgroundImage->path, "/global.png");
  // The two layers combine here: the file asks for the picture's size, and the picture comes from
  // the tool-wide options.
  EXPECT_EQ(AudioWaveformTasks::taskSize(r), QSize(800, 600));
  input->audioWaveformOptions.backgroundImage = ImageWithSize{"/own.png", 100, 50};
  EXPECT_EQ(resolvedFor(*input, tool).backgroundImage->path, "/own.png");
}

TEST(WaveformSizeRules, TypedSizesAndRatiosGiveTheSizeTheVideoIsMadeAt) {
  using namespace WaveformSizeRules;
  // Typing one side derives the other from the ratio and lowers it to even: 1000*16/9 is 1777.8,
  // giving 1776. With Auto, a typed side leaves the other alone, while choosing Auto makes a
  // square of the shorter side.
  const struct {
    const char* rule;
    std::optional<QSize> shown;
    QSize expected;
  } cases[] = {
      {"width 1280 at 16:9", widthTyped({400, 400}, "16:9", 1280), QSize(1280, 720)},
      {"width 400 at 16:9", widthTyped({400, 400}, "16:9", 400), QSize(400, 224)},
      {"height 1000 at 16:9", heightTyped({1280, 720}, "16:9", 1000), QSize(1776, 1000)},
      {"width 641 at Auto", widthTyped({400, 300}, "Auto", 641), QSize(640, 300)},
      {"Auto on 1920 x 1080", ratioChosen({1920, 1080}, "Auto"), QSize(1080, 1080)},
      {"9:16 on 400 x 400", ratioChosen({400, 400}, "9:16"), QSize(224, 400)},
      {"16:9 on 400 x 400", ratioChosen({400, 400}, "16:9"), QSize(400, 224)},
      {"the picture's size", pictureSize(ImageWithSize{"/p", 1921.9, 1080.4}), QSize(1920, 1080)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.shown.has_value()) << c.rule;
    EXPECT_EQ(*c.shown, c.expected) << c.rule;
    AudioWaveformOptions made;
    made.width = c.shown->width();
    made.height = c.shown->height();
    // Feeding the result back must not change it; otherwise the fields would show one size and the
    // video have another.
    EXPECT_EQ(AudioWaveformTasks::taskSize(made), c.shown) << c.rule << ": the fields show what the task makes";
  }
  // Every side given back is one a frame can have; a larger picture keeps its shape.
  EXPECT_EQ(widthTyped({400, 400}, "9:16", 16000), QSize(16000, 16384));
  // A typed 1 is raised to the smallest even side, 2, whereas taskSize yields no size for a side
  // of 1.
  EXPECT_EQ(heightTyped({400, 400}, "16:9", 1), QSize(2, 2));
  // Both sides shrink by the same factor, 16384/40000, so 20000 becomes 8192 and the 2:1 shape
  // survives.
  EXPECT_EQ(pictureSize(ImageWithSize{"/p", 40000, 20000}), QSize(16384, 8192));
  // An emptied field is never stored and never divides.
  EXPECT_EQ(widthTyped({400, 400}, "16:9", 0), std::nullopt);
  EXPECT_EQ(heightTyped({400, 400}, "Auto", 0), std::nullopt);
  // Choosing a ratio while a side is 0 hands the size back unchanged, unlike typing a 0, which
  // yields no value.
  EXPECT_EQ(ratioChosen({0, 400}, "16:9"), QSize(0, 400));
  EXPECT_EQ(ratioChosen({400, 0}, "4:3"), QSize(400, 0));
}

TEST(WaveformOverlay, PlacedInsideTheWindowEdges) {
  const QSize window(810, 620);
  // Far from the edges: only the fixed shift.
  EXPECT_EQ(WVColorPicker::panelPosition({100, 100}, 90, window, 100), QPoint(200, 100));
  EXPECT_EQ(WVColorPicker::panelPosition({400, 100}, 70, window, -200), QPoint(200, 100));
  // Near the right edge: one swatch width further left first.
  EXPECT_EQ(WVColorPicker::panelPosition({750, 100}, 90, window, 100), QPoint(760, 100));
  // These two rows fix the limit: 711+90 = 801 moves the panel by the extra swatch width, to
  // 711-90-200 = 421, while 710+90 = 800 does not. The limit thus lies 10 short of the window's
  // width of 810.
  EXPECT_EQ(WVColorPicker::panelPosition({711, 100}, 90, window, -200), QPoint(421, 100));
  EXPECT_EQ(WVColorPicker::panelPosition({710, 100}, 90, window, -200), QPoint(510, 100));
  // Near the bottom: the overlay's bottom sits on the window's bottom.
  EXPECT_EQ(WVColorPicker::panelPosition({100, 500}, 90, window, 100), QPoint(200, 370));
  // The exact fit: y = 370 is the lowest position that needs no lifting, and the row above is
  // lifted to it.
  EXPECT_EQ(WVColorPicker::panelPosition({100, 370}, 90, window, 100), QPoint(200, 370));
}

TEST(WaveformCheckerboard, CellsAlternateFromALightTopLeft) {
  // Neither side is a multiple of the 5-pixel cell, so cut-off cells at the right and bottom are
  // checked too. The red fill exposes a pixel left unpainted.
  QImage image(23, 12, QImage::Format_ARGB32);
  image.fill(Qt::red);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter p(&image);
    CheckerboardPainter{}.paint(p, QRectF(0, 0, 23, 12));
  }
  const QRgb light = 0xFFF0F0F0;
  const QRgb dark = 0xFFCCCCCC;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 23; ++x) {
      // A pixel is light when its column and row cells are both even or both odd: (7, 3) lies in
      // column 1, row 0, so it is dark.
      const bool even = ((x / 5) % 2) == ((y / 5) % 2);
      ASSERT_EQ(image.pixel(x, y), even ? light : dark) << x << "," << y;
    }
  }
}

TEST_F(WaveformArgs, WaveformArguments_SecondsAlwaysHaveAFraction) {
  EXPECT_EQ(AudioWaveformTasks::secondsText(83500ms), "83.5");
  EXPECT_EQ(AudioWaveformTasks::secondsText(2s), "2.0");
  // Digits beyond milliseconds are cut, not rounded: 1.234567 gives 1.234, where rounding would
  // give 1.235.
  EXPECT_EQ(AudioWaveformTasks::secondsText(1234567us), "1.234");
}

}  // namespace
