/*
 * Checks the argument lists that the image tools build for ImageMagick, as plain strings and from
 * pictures that exist only in memory. A command starts with the input and its frame selector, then
 * puts the picture upright, applies the editor's edits, lays it on white where the output needs
 * that, adds the tool's own arguments and ends with the output name. ImageToolFrame builds the
 * shared part and the converter, resizer and compressors add theirs, so a change in the frame
 * shows up in several tests here. The order is compared exactly, because ImageMagick applies
 * operations in the order they are given. The text that names a picture's edits is checked from
 * the same option values.
 */
#include <memory>

#include <QRectF>
#include <QStringList>
#include <gtest/gtest.h>

#include "models/input_image.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/image/image_tool_frame.h"
#include "widgets/get_edit_info.h"

namespace {

const QString kIn = "/pics/in.png";
const QString kOut = "/pics/out.png";

// The extension is whatever follows the last dot, with its case kept: "/p/a.GIF" gives "GIF". The
// tools therefore have to compare extensions without regard to case.
InputImage image(const QString& path = kIn) { return InputImage(path, 1000, 640, 480, path.section('.', -1)); }

// A missing crop leaves the four crop fields unset, but the angle is set every time, even to 0.
// That is why a picture edited back to nothing still gets "-rotate 0", while one never edited gets
// no edit arguments.
ImageEditorOptions edited(std::optional<QRectF> crop, bool flipX, bool flipY, int angle) {
  ImageEditorOptions o;
  if (crop) {
    o.cropX = crop->x();
    o.cropY = crop->y();
    o.cropWidth = crop->width();
    o.cropHeight = crop->height();
  }
  o.flipX = flipX;
  o.flipY = flipY;
  o.rotateAngle = angle;
  return o;
}

struct FrameCase {
  const char* name;
  // No value leaves the input's editor options as they are built, which is not the same as options
  // holding zeros.
  std::optional<ImageEditorOptions> edits;
  bool gif;
  QStringList expected;  // between the input and the output
};

TEST(ImageCommandFrame, EditsComeFirstInTheirOrderAndTheOutputIsWrittenAsRecorded) {
  // "[0]" reads the first frame alone. "-auto-orient" stands before the edits so that the crop and
  // the turn count from the upright picture.
  const QStringList upright{"convert", "-monitor", kIn + "[0]", "-auto-orient"};
  // The mirrors come after the turn; with a single mirror the other order would give a different
  // picture. "+repage" drops the offset a crop leaves behind, so the next steps see a canvas of
  // the cropped size. Numbers are written as doubles: 640 becomes "640.0" and a third becomes
  // "0.3333333333333333". A GIF's frames may cover only part of the canvas, so they are made whole
  // before a crop in canvas coordinates.
  const std::vector<FrameCase> cases{
      {"never edited", std::nullopt, false, {}},
      {"edited back to nothing", edited(std::nullopt, false, false, 0), false, {"-rotate", "0"}},
      {"both mirrors and a quarter turn", edited(std::nullopt, true, true, 90), false,
       {"-rotate", "90", "-flop", "-flip"}},
      {"crop then turn", edited(QRectF(12.5, 0, 640, 480), false, false, 90), false,
       {"-crop", "640.0x480.0+12.5+0.0", "+repage", "-rotate", "90"}},
      {"fractional crop", edited(QRectF(1.0 / 3, 2.25, 100.125, 50.5), false, true, 0), false,
       {"-crop", "100.125x50.5+0.3333333333333333+2.25", "+repage", "-rotate", "0", "-flip"}},
      {"a GIF is coalesced before its crop", edited(QRectF(0, 0, 10, 10), false, false, 0), true,
       {"-coalesce", "-crop", "10.0x10.0+0.0+0.0", "+repage", "-rotate", "0"}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputImage input = image();
    if (c.edits) input.editorOptions = *c.edits;
    QStringList expected = upright;
    expected << c.expected << kOut;
    EXPECT_EQ(ImageToolFrame::command(input, {}, kOut, c.gif), expected);
    // The converter takes no GIF flag, and its input here is a PNG, so only the cases without the
    // flag can match its command.
    if (!c.gif) {
      EXPECT_EQ(ImageConverterTasks::_getConvertArgs(input, kOut), expected) << "nothing of its own";
    }
  }
}

TEST(ImageCommandFrame, APercentInTheOutputNameIsEscapedSoMagickWritesThatVeryName) {
  // ImageMagick replaces "%d" in an output name with a frame number, so each "%" is doubled:
  // "%03d" becomes "%%03d". The "[0]" in the name stays as it is.
  EXPECT_EQ(ImageToolFrame::outputArgument("/p/a%d_%03d[0].png"), "/p/a%%d_%%03d[0].png");
  EXPECT_EQ(ImageToolFrame::outputArgument("/p/plain.png"), "/p/plain.png");
}

TEST(ImageCommandFrame, OnlyFormatsThatHoldSeveralFramesGetEveryFrame) {
  struct Case {
    const char* output;
    bool every;
  };
  // The extension decides, in either case of letters. "/p/gif" has no dot and so no extension, and
  // gets one frame.
  const std::vector<Case> cases{{"/p/o.gif", true},   {"/p/o.WEBP", true}, {"/p/o.tiff", true},  {"/p/o.tif", true},
                                {"/p/o.png", false},  {"/p/o.jpg", false}, {"/p/o.jpeg", false}, {"/p/o.bmp", false},
                                {"/p/o.heic", false}, {"/p/gif", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // One frame is read alone, unless the name has a "%" that "[0]" would expand.
    const QStringList expected{kIn + (c.every ? "[0--1]" : "[0]")};
    EXPECT_EQ(ImageToolFrame::inputArguments(kIn, c.output), expected);
    // The first two arguments are "convert" and "-monitor", so the input's part starts at index 2.
    EXPECT_EQ(ImageToolFrame::command(image(), {}, c.output).mid(2, expected.size()), expected);
    // With "[0]", ImageMagick would put the frame number into "a%d.png" and look for "a0.png". The
    // whole range "[0--1]" is read instead, and "-delete 1--1" then drops the second to the last
    // frame when only one is wanted.
    const QString percent = "/p/a%d.png";
    QStringList whole{percent + "[0--1]"};
    if (!c.every)
      whole << "-delete"
            << "1--1";
    EXPECT_EQ(ImageToolFrame::inputArguments(percent, c.output), whole);
  }
}

TEST(ImageCommandFrame, AGifBecomingAnotherFormatHasItsFramesMadeWholeFirst) {
  const QString gif = "/pics/anim.gif";
  struct Case {
    const char* output;
    QStringList expected;  // what follows the input
  };
  const std::vector<Case> cases{
      {"/p/o.png", {"-coalesce"}},
      {"/p/o.jpg", {"-coalesce"}},
      {"/p/o.webp", {"-coalesce"}},
      {"/p/o.tiff", {"-coalesce"}},
      // The GIF tools keep the frames as the GIF stores them.
      {"/p/o.gif", {}},
      {"/p/o.GIF", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // The selector is taken from keepsEveryFrame itself, so this test only settles whether
    // "-coalesce" follows; which formats keep every frame is settled by the test above.
    QStringList expected{gif + (ImageToolFrame::keepsEveryFrame(c.output) ? "[0--1]" : "[0]")};
    expected << c.expected;
    EXPECT_EQ(ImageToolFrame::inputArguments(gif, c.output), expected);
    EXPECT_EQ(ImageConverterTasks::_getConvertArgs(image(gif), c.output).mid(2, expected.size()), expected);
  }
}

TEST(ImageResizeArguments, TheFourFormsAndTheRefusedSizes) {
  struct Case {
    int w, h;
    bool useW, useH;
    QString colour;
    QStringList expected;
  };
  // One given side leaves the other open, so the ratio is kept. Both sides without a colour end in
  // "!", which stretches the picture to exactly 1920x1080. With a colour the picture fits inside
  // that box, and "-extent" fills what remains around it, centred.
  const std::vector<Case> cases{
      {1920, 1080, true, false, "#FFFFFF", {"-resize", "1920x"}},
      {1920, 1080, false, true, "#FFFFFF", {"-resize", "x1080"}},
      {1920, 1080, true, true, "", {"-resize", "1920x1080!"}},
      {1920, 1080, true, true, "#FFFFFF",
       {"-resize", "1920x1080", "-background", "#FFFFFF", "-gravity", "center", "-extent", "1920x1080"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageResizerTasks::resizeArguments(c.w, c.h, c.useW, c.useH, c.colour), c.expected);
  }
  // The same options are changed step by step, so each check depends on the values left by the
  // ones before it. An empty refusal means the size is accepted.
  ImageResizerOptions o;
  o.width = 0;
  o.height = 1080;
  o.useWidthOnly = true;
  o.useHeightOnly = false;
  o.backgroundColor = "#FFFFFF";
  EXPECT_FALSE(ImageResizerTasks::refusal(o).isEmpty()) << "an emptied width";
  o.width = 1920;
  EXPECT_TRUE(ImageResizerTasks::refusal(o).isEmpty());
  o.useHeightOnly = true;
  o.height = 0;
  EXPECT_FALSE(ImageResizerTasks::refusal(o).isEmpty()) << "an emptied height, both given";
  o.height = 10;
  o.backgroundColor = "red; -write /tmp/x";
  EXPECT_FALSE(ImageResizerTasks::refusal(o).isEmpty()) << "a fill that is no colour";
  // Only the height of 10 is in use from here on, so the width of 0 must not count.
  o.useWidthOnly = false;
  o.width = 0;
  o.backgroundColor = "";
  EXPECT_TRUE(ImageResizerTasks::refusal(o).isEmpty()) << "the width is not given, so 0 is not used";
}

TEST(ImageCompressArguments, OneRecipeByChosenFormatAndInputExtension) {
  const QStringList jpeg{"-interlace", "Plane", "-gaussian-blur", "0.05", "-sampling-factor", "4:2:0"};
  const QStringList png{"-define", "png:compression-level=9", "-define", "png:compression-filter=5", "-depth", "8"};
  const QStringList gif{"-colors", "64", "-depth", "8"};
  struct Case {
    const char* extension;
    const char* format;
    QStringList recipe;
  };
  // The chosen format picks the recipe, and "copy" falls back to the input's extension; the case
  // of the letters does not matter in either. WebP gets no recipe, except from a GIF, which still
  // has its colours reduced: "gif" to "webp" gives the 64-colour list, "jpg" to "webp" an empty
  // one.
  const std::vector<Case> cases{
      {"png", "copy", png},  {"PNG", "copy", png},   {"jpg", "webp", {}},   {"jpeg", "copy", jpeg},
      {"gif", "jpg", jpeg},  {"gif", "png", png},    {"gif", "webp", gif},  {"gif", "copy", gif},
      {"heic", "copy", {}},  {"bmp", "JPEG", jpeg},  {"tiff", "copy", {}},  {"webp", "copy", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " -> " + c.format);
    const QStringList expected = c.recipe + ImageToolFrame::stripArguments() + QStringList{"-quality", "80%"};
    EXPECT_EQ(ImageCompressorTasks::compressArguments(c.extension, 80, false, c.format), expected);
  }
  // With the third argument true the strip arguments are left out. A quality above 100 is passed
  // on as given, here "150%".
  const QStringList preserved = png + QStringList{"-quality", "150%"};
  EXPECT_EQ(ImageCompressorTasks::compressArguments("png", 150, true, "copy"), preserved);
  // Output names: a GIF stays a GIF, "copy" keeps the extension.
  EXPECT_EQ(ImageCompressorTasks::outputFormat(image("/p/a.GIF"), "jpg"), std::optional<QString>("gif"));
  // No value means that the input's own extension is kept.
  EXPECT_EQ(ImageCompressorTasks::outputFormat(image("/p/a.heic"), "copy"), std::nullopt);
  EXPECT_EQ(ImageCompressorTasks::outputFormat(image("/p/a.jpg"), "webp"), std::optional<QString>("webp"));
  const QStringList defaults = ImageCompressorTasks::_getCompressArgs(image(), 80, kOut, false, "copy");
  const QStringList whole = QStringList({"convert", "-monitor", kIn + "[0]", "-auto-orient"}) + png +
                            ImageToolFrame::stripArguments() + QStringList{"-quality", "80%", kOut};
  EXPECT_EQ(defaults, whole);
}

TEST(GifCompressArguments, OnePaletteSizedByTheQualityAndOptimisedFrames) {
  // The frames are cloned and laid out in one sheet so that a single palette serves them all. The
  // sheet has min(n, ceil(sqrt(n*h/w))) columns, which keeps it near square: 10 frames of 320x240
  // give sqrt(7.5), so 3 columns, and frame 4 goes to +320+240. Its reduced colours are held in
  // memory under an "mpr:" name and every frame is remapped to them. After the optimising, the
  // first frame is flattened onto the whole canvas; its disposal is saved before that and set
  // again, then it takes the old first frame's place.
  InputImage input = image("/p/a.gif");
  EXPECT_EQ(
      GifCompressorTasks::_getGifCompressArgs(input, 80, "/p/b.gif", false),
      QStringList({"convert",
                   "-monitor",
                   "/p/a.gif[0--1]",
                   "-auto-orient",
                   "-coalesce",
                   "(",
                   "-clone",
                   "0--1",
                   "-set",
                   "background",
                   "%[pixel:p{0,0}]",
                   "-set",
                   "page",
                   "+%[fx:(t%min(n,ceil(sqrt(n*h/w))))*w]+%[fx:floor(t/min(n,ceil(sqrt(n*h/w))))*h]",
                   "-compose",
                   "Copy",
                   "-layers",
                   "merge",
                   "-compose",
                   "Over",
                   "+repage",
                   "+dither",
                   "-colors",
                   "208",
                   "-unique-colors",
                   "-write",
                   "mpr:gifCompressorPalette",
                   "+delete",
                   ")",
                   "+dither",
                   "-remap",
                   "mpr:gifCompressorPalette",
                   "-depth",
                   "8"}) +
          ImageToolFrame::stripArguments() +
          QStringList(
              {"-layers", "Optimize",   "(",       "-clone",   "0",    "-set",    "option:gifCompressorDispose", "%D",
               "-set",    "background", "none",    "-flatten", "-set", "dispose", "%[gifCompressorDispose]",     ")",
               "-swap",   "0",          "+delete", "/p/b.gif"}));
  input.editorOptions = edited(QRectF(1, 2, 3, 4), false, false, 0);
  const QStringList cropped = GifCompressorTasks::_getGifCompressArgs(input, 70, "/p/b.gif", true);
  // Skipping "convert", "-monitor" and the input leaves the shared steps. A GIF's frames are made
  // whole once, before the crop, and not again for the palette.
  EXPECT_EQ(cropped.mid(3, 6), QStringList({"-auto-orient", "-coalesce", "-crop", "3.0x4.0+1.0+2.0", "+repage",
                                            "-rotate"}));
  EXPECT_FALSE(cropped.contains("-strip"));
  EXPECT_FALSE(cropped.contains("-quality")) << "GIF has no quality setting";
}

// JPEG has no transparency, and ImageMagick 6 writes HEIC without it: their transparent pixels
// would come out black. A JPEG input has none to lose.
TEST(ImageCommandFrame, APictureThatMayBeTransparentIsLaidOnWhiteOnlyForAFormatWithoutTransparency) {
  // "-alpha remove" blends transparent pixels into the background colour, so "-background white"
  // has to come before it.
  const QStringList onWhite{"-background", "white", "-alpha", "remove"};
  const struct {
    const char* input;
    const char* output;
    bool flattened;
  } cases[] = {
      {"/p/a.png", "/p/b.jpg", true},    {"/p/a.png", "/p/b.JPEG", true},  {"/p/a.webp", "/p/b.jpe", true},
      {"/p/a.gif", "/p/b.jpg", true},    {"/p/a.tiff", "/p/b.jfif", true}, {"/p/a.png", "/p/b.heic", true},
      {"/p/a.heic", "/p/b.heic", true},  {"/p/a.png", "/p/b.png", false},  {"/p/a.png", "/p/b.webp", false},
      {"/p/a.png", "/p/b.tiff", false},  {"/p/a.png", "/p/b.bmp", false},  {"/p/a.gif", "/p/b.gif", false},
      {"/p/a.jpg", "/p/b.jpg", false},   {"/p/a.JPEG", "/p/b.heic", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    EXPECT_EQ(ImageToolFrame::flattenArguments(c.input, c.output), c.flattened ? onWhite : QStringList());
    // After the edits, before the tool's own arguments (a resize then pads onto its own colour).
    const QStringList args = ImageConverterTasks::_getConvertArgs(image(c.input), c.output);
    const qsizetype at = args.indexOf("-alpha");
    EXPECT_EQ(at >= 0, c.flattened);
    if (at >= 0) {
      // "-alpha" is the third of the four arguments, so the group starts two places before it.
      EXPECT_EQ(args.mid(at - 2, 4), onWhite);
    }
  }
  // This variable hides the helper function of the same name for the rest of the test.
  InputImage edited = image("/p/a.png");
  edited.editorOptions.rotateAngle = 90;
  ImageResizerOptions padded;
  padded.width = 30;
  padded.height = 20;
  padded.useWidthOnly = true;
  padded.useHeightOnly = true;
  padded.backgroundColor = "#00FF00";
  const QStringList resize = ImageResizerTasks::_getImageResizeArgs(edited, padded, "/p/b.jpg");
  // Reading starts right after the angle of the turn. White has to be applied before the resize
  // sets its own background, or the transparent parts would take the green meant for the padding
  // alone.
  EXPECT_EQ(resize.mid(resize.indexOf("90") + 1, 6),
            QStringList({"-background", "white", "-alpha", "remove", "-resize", "30x20"}));
}

TEST(GifCompressArguments, ColoursFollowTheQualityFrom16To256) {
  const struct {
    int quality;
    int colours;
  } cases[] = {{-10, 16}, {0, 16}, {5, 28}, {20, 64}, {50, 136}, {80, 208}, {100, 256}, {400, 256}};
  // The listed values lie on 16 + 2.4 * quality: 80 gives 16 + 192 = 208 and 5 gives 16 + 12 = 28.
  // A quality below 0 counts as 0 and one above 100 as 100, which keeps the palette within the 256
  // colours a GIF allows.
  for (const auto& c : cases) EXPECT_EQ(GifCompressorTasks::colorsFor(c.quality), c.colours) << c.quality;
}

TEST(AppliedEditsText, NamesTheEditsInEffect) {
  struct Case {
    std::optional<ImageEditorOptions> edits;
    QString text;
  };
  // The text lists crop, flip and rotate in this fixed order, although the command turns before it
  // mirrors. Two mirrors are named once, and an angle of 0 is no edit even though it is set.
  const std::vector<Case> cases{
      {std::nullopt, ""},
      {edited(std::nullopt, false, false, 0), ""},
      {edited(std::nullopt, false, false, 90), "APPLIED: ROTATE"},
      {edited(std::nullopt, true, true, 0), "APPLIED: FLIP"},
      {edited(QRectF(0, 0, 5, 5), false, true, 270), "APPLIED: CROP, FLIP, ROTATE"},
      {edited(QRectF(0, 0, 5, 5), false, false, 90), "APPLIED: CROP, ROTATE"},
  };
  for (const Case& c : cases) {
    InputImage input = image();
    if (c.edits) input.editorOptions = *c.edits;
    // Two functions give this text, one from the picture and one from its options alone, and they
    // have to agree.
    EXPECT_EQ(getEditInfo(input), c.text);
    EXPECT_EQ(getImageEditSubtitle(input.editorOptions), c.text);
  }
}

// An animated PNG's delays are lost on the way through ImageMagick's reader and set again: one
// exact fraction when all frames share it, else each frame's hundredths by its index.
TEST(ImageCommandFrame, AnAnimatedPngsDelaysAreSetAgainFrameByFrame) {
  using PictureFrames::Delay;
  EXPECT_EQ(ImageToolFrame::delayArguments({}), QStringList());
  // 1/8 of a second is 12.5 hundredths, which whole hundredths cannot hold; "1x8", one tick at
  // eight ticks a second, keeps it exact.
  EXPECT_EQ(ImageToolFrame::delayArguments(QList<Delay>(4, Delay{1, 8})), QStringList({"-set", "delay", "1x8"}));
  // Neighbouring frames with equal delays share one step: 1/10 and 10/100 are both 10 hundredths,
  // so "t<2?10" covers frames 0 and 1, "t<4?20" covers 2 and 3, and the last value, 3, needs no
  // condition.
  EXPECT_EQ(ImageToolFrame::delayArguments({Delay{1, 10}, Delay{10, 100}, Delay{1, 5}, Delay{1, 5}, Delay{3, 100}}),
            QStringList({"-set", "delay", "%[fx:t<2?10:t<4?20:3]"}));
}

}  // namespace
