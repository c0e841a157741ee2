#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "models/image_editor_options.h"
#include "models/input_image.h"
#include "models/task_enums.h"
#include "providers/tool_tasks.h"
#include "utils/picture_frames.h"

class OutputFile;

// What the five image tools share: one magick command per input,
//   "convert", "-monitor", input"[0--1]" (or "[0]"), ["-coalesce"], ["-delete" "1--1"], "-auto-orient", [edits],
//   ["-background" "white" "-alpha" "remove"], tool arguments, output
// where the edits are the image editor's crop, rotation and mirrors in that order, and the
// records the queue hands over. The output argument is written so that ImageMagick writes
// exactly the recorded path (its "%" sequences are escaped); an output format that holds one
// picture gets the input's first frame only, so an animation or a multi-page file still makes
// that one file and not name-0, name-1, ...; a picture that may be transparent is laid on white
// before it goes into a format that cannot hold transparency.
namespace ImageToolFrame {

// The edit prefix of `edits`: "-crop" geometry "+repage" (a GIF is coalesced first), "-rotate"
// angle, "-flop", "-flip". Nothing for an image never edited.
QStringList editArguments(const ImageEditorOptions& edits, bool gif);
// The size of a picture of `picture` once `edits` are applied: the crop's size (ImageMagick
// rounds its sides to whole pixels) and, at a quarter or three quarters turn, width and height
// swapped.
QSize editedSize(QSize picture, const ImageEditorOptions& edits);
// "640.0x480.0+12.5+0.0": each stored number in its shortest exact form with a fraction.
QString cropGeometry(const ImageEditorOptions& edits);
QString number(double value);
// The whole list for one input.
QStringList command(const InputImage& input, const QStringList& toolArguments, const QString& outputPath,
                    bool gif = false);
// `path` as ImageMagick must be given it to read that very file, every frame of it.
QString inputArgument(const QString& path);
// Whether a file named `outputPath` can hold several frames or pages (GIF, WebP, TIFF). A PNG
// cannot: ImageMagick 6 writes an animated PNG as one frame.
bool keepsEveryFrame(const QString& outputPath);
// The input as read for `outputPath`: every frame, made whole ("-coalesce") when a GIF becomes
// another format; an output that does not keep every frame reads the first alone ("[0]"), or,
// for a name with a "%", every frame and then "-delete" "1--1" (a Photoshop file or an icon
// always gives its first picture only: the flattened one, the first size). An animated PNG
// whose frames the output keeps is read as "APNG:" with each frame's delay set again (they do
// not survive the read) and each whole frame replacing the one before; pages of different sizes
// going into an animation are laid each on its own frame of a canvas that holds the largest
// ("-layers" "trim-bounds", then made whole over a cleared canvas), so that no page is cut to
// the first page's size.
QStringList inputArguments(const QString& path, const QString& outputPath);
// "-set" "delay" with the frames' delays: "numerator x denominator" when all are the same,
// else each frame's in hundredths of a second, chosen by its index. Nothing for no delays.
QStringList delayArguments(const QList<PictureFrames::Delay>& delays);
// `path` as ImageMagick must be given it to write that very file ("%" doubled).
QString outputArgument(const QString& path);
// Whether a file named `outputPath` is written without transparency: JPEG, and HEIC as
// ImageMagick 6 writes it. Without a background their transparent pixels come out black.
bool dropsAlpha(const QString& outputPath);
// Whether a picture read from `inputPath` may be transparent: any format but JPEG.
bool mayHaveAlpha(const QString& inputPath);
// "-background" "white" "-alpha" "remove" when a transparent picture of `inputPath` would lose
// its transparency in `outputPath`: each frame is laid on white, as a picture without a
// background is shown; nothing otherwise.
QStringList flattenArguments(const QString& inputPath, const QString& outputPath);
// "-strip" with the picture's colour profile kept: its pixels are in that profile's colours, and
// without it they show shifted (a Display P3 photo's reds dull). Every other profile, comment and
// date goes; a PNG still gets its "iCCP" chunk, which "-strip" alone would leave out.
QStringList stripArguments();
// Whether the input is a GIF by its extension (any case).
bool isGif(const InputImage& input);
bool isGifPath(const QString& path);

// How an animation is written when ffmpeg writes it (see animationCommand).
struct AnimationRecipe {
  int colours = 256;  // the palette's size, for a GIF
  bool dither = true;  // whether the palette is dithered, for a GIF
  QStringList toolFilters;  // the tool's own ffmpeg filters, after the edits
  std::optional<int> quality;  // a WebP's quality, when chosen
};

// Whether the animation of `input` is written to `outputPath` by ffmpeg rather than ImageMagick:
// an animated GIF, PNG or WebP (whose frames the picture program decodes for ffmpeg, which reads
// no animated WebP) going into a GIF, a WebP or the pages of a TIFF (a colour profile, and the
// delay of a GIF frame of none, are written in by the picture program), with delays ffmpeg keeps
// (pages hold none) and edits it makes the
// same (turns by quarters). ImageMagick holds every frame in 8 bytes a pixel: a thousand frames of 640x480
// pass its memory, its map and its disk cache, and writing true-colour frames as GIF costs it
// minutes where ffmpeg takes seconds.
bool animatesThroughFfmpeg(const InputImage& input, const QString& outputPath);
// The ffmpeg editing filters of `edits`: crop (its sides and place rounded as ImageMagick rounds
// them), a turn by quarters, mirrors, in the order the magick command applies them.
QStringList ffmpegEditFilters(const ImageEditorOptions& edits);
// The command, starting with the word "ffmpeg", that writes the animation: the input read twice,
// once for one palette of all frames (counting each pixel, in the frames' order) and once for the
// frames mapped to it, so that no frame is held in memory; each frame keeps its delay and the
// animation its plays; a WebP gets its frames as they are. "-frames:v" gives the frame count
// that the progress is measured against. For a TIFF, the command starts with the picture
// program instead: "tiff-pages" writes each frame ffmpeg decodes (whole, edited) as one page.
// An input with a colour profile gives it to the output: "tiff-pages" "--profile" input, or,
// for a GIF or WebP, the ffmpeg command run by the picture program's "keep-profile" input output
// "--", which writes the profile into what ffmpeg wrote. A GIF or WebP with frames of no delay gets
// them back through "keep-delays" input output "--" (or "keep-profile --delays"). An animated WebP is read through the
// picture program's "webp-frames", which runs ffmpeg (or is tiff-pages's program) and feeds it
// the frames, timed in milliseconds, as "pipe:3"; for a GIF, a run before it reads them once for
// the palette, which it leaves in a file in memory ("/dev/fd/4") that ffmpeg's writing reads.
QStringList animationCommand(const InputImage& input, const QString& outputPath, const AnimationRecipe& recipe);

// The queued task of one input: its output goes to `folder` (with `format` as its extension
// when set), its record carries the input's facts and edits plus what `store` adds, and its
// one command is `arguments(outputPath)`. With `keepSmallerInput`, an output of the input's own
// format that comes out no smaller than the input is replaced by the input's bytes. `candidate`,
// when given, may return a second command that writes the same picture another way (it may read
// the output the first wrote) to the candidate path it is given (hidden, beside the output); the
// smaller of the two is kept.
PlannedTask plan(TaskFrom from, const std::shared_ptr<InputImage>& input, const QString& folder,
                 std::optional<QString> format, bool deleteOriginal,
                 std::function<QStringList(const QString& outputPath)> arguments,
                 std::function<void(OutputFile& record)> store, bool keepSmallerInput = false,
                 std::function<QStringList(const QString& outputPath, const QString& candidatePath)> candidate = {});

// The hidden path beside `outputPath` where a candidate of the task whose argument id is `argId`
// is written.
QString candidatePath(const QString& outputPath, const QString& argId);

}  // namespace ImageToolFrame
