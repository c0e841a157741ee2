// Which kind an opened file is, the tool rows each kind offers, and the edit summary.

#include <map>
#include <optional>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "models/input_image.h"
#include "models/tool_catalogue.h"
#include "screens/opened_file/opened_file_dialog_state.h"
#include "widgets/icons.h"

namespace {

using FileType = OpenedFileDialogState::FileType;

// One row is one call of kindOf, and an empty kind is an expected result of its own: the file
// opens as no kind at all.
struct KindCase {
  const char* path;
  const char* selectedTool;
  std::optional<FileType> kind;
  // Rows that leave this out pass nullopt, so the kind in them follows from the name and the open
  // tool alone.
  std::optional<InputKind> streams = std::nullopt;  // what the probe found in a media file
};

class KindTable : public ::testing::TestWithParam<KindCase> {};

// kindOf is static and gets all its inputs as arguments, so the paths need not exist on disk.
// "anim.gif" on the GIF compressor shows the order: it passes the image test as well as the exact
// ".gif" test, and the result is gif, not image. The message prints path and tool because a
// failing path alone would not tell apart rows that share it.
TEST_P(KindTable, TheLastMatchingTestDecides) {
  const KindCase& c = GetParam();
  EXPECT_EQ(OpenedFileDialogState::kindOf(c.path, c.selectedTool, c.streams), c.kind)
      << c.path << " on " << c.selectedTool;
}

// Many rows hold one input still and change another: "photo.png" is an image on videoCompressor
// and nothing on gifimageCompressor. Only the end of the file name counts, so "archive.tar.MP3" is
// audio, while the ".mp4" of the folder in "clips.mp4/readme" gives no kind. No name generator is
// passed, so GoogleTest numbers the rows from 0, and a row put in the middle shifts the test names
// of those after it.
INSTANTIATE_TEST_SUITE_P(OpenedFiles, KindTable,
                         ::testing::Values(
                             // The extension tests ignore case.
                             KindCase{"/media/clip.MOV", "videoCompressor", FileType::video, InputKind::video},
                             KindCase{"/media/clip.mp4", "gifimageCompressor", FileType::video, InputKind::video},
                             KindCase{"/media/song.flac", "videoCompressor", FileType::audio, InputKind::audio},
                             KindCase{"/media/archive.tar.MP3", "imageResizer", FileType::audio, InputKind::audio},
                             // A media name is the kind of its streams, whichever list names it.
                             KindCase{"/media/opus.webm", "videoCompressor", FileType::audio, InputKind::audio},
                             KindCase{"/media/clip.webm", "audioConverter", FileType::video, InputKind::video},
                             KindCase{"/media/voice.mp4", "videoCompressor", FileType::audio, InputKind::audio},
                             KindCase{"/media/empty.mp3", "audioConverter", std::nullopt, std::nullopt},
                             // What cameras, discs and captures write.
                             KindCase{"/media/capture.ts", "videoCompressor", FileType::video, InputKind::video},
                             KindCase{"/media/00001.MTS", "audioConverter", FileType::video, InputKind::video},
                             KindCase{"/media/tape.dv", "imageResizer", FileType::video, InputKind::video},
                             KindCase{"/media/commons.ogv", "videoCompressor", FileType::video, InputKind::video},
                             KindCase{"/media/poster.psd", "videoCompressor", FileType::image},
                             KindCase{"/media/app.ico", "imageConverter", FileType::image},
                             KindCase{"/media/photo.avif", "audioConverter", FileType::image},
                             // Streams make no media kind of a name no media list has.
                             KindCase{"/media/notes.txt", "audioConverter", std::nullopt, InputKind::audio},
                             KindCase{"/media/photo.png", "videoCompressor", FileType::image},
                             KindCase{"/media/photo.JPG", "imageConverter", FileType::image},
                             KindCase{"/media/photo.heic", "audioConverter", FileType::image},
                             // While the GIF compressor is the open tool the image test takes ".gif" alone.
                             KindCase{"/media/photo.png", "gifimageCompressor", std::nullopt},
                             // A name ending exactly in ".gif" is a GIF whatever tool is open.
                             KindCase{"/media/anim.gif", "videoCompressor", FileType::gif},
                             KindCase{"/media/anim.gif", "gifimageCompressor", FileType::gif},
                             // ".GIF" passes only the image test, and that only on a tool that takes GIFs.
                             KindCase{"/media/anim.GIF", "gifimageCompressor", FileType::image},
                             KindCase{"/media/anim.GIF", "imageConverter", FileType::image},
                             KindCase{"/media/anim.GIF", "imageResizer", std::nullopt},
                             KindCase{"/media/notes.txt", "videoCompressor", std::nullopt},
                             KindCase{"/media/no extension", "videoCompressor", std::nullopt},
                             KindCase{"/media/clips.mp4/readme", "videoCompressor", std::nullopt}));

// Gathers the titles into one list, so a single comparison checks their number, text and order
// together.
QStringList titlesOf(FileType type) {
  QStringList titles;
  for (const auto& row : OpenedFileDialogState::toolRowsOf(type)) titles << row.title;
  return titles;
}

// Walks the same rows in the same order as titlesOf, so index i of both lists describes one row.
QList<TaskFrom> originsOf(FileType type) {
  QList<TaskFrom> origins;
  for (const auto& row : OpenedFileDialogState::toolRowsOf(type)) origins << row.from;
  return origins;
}

// Whole lists are compared, so a row that is added, dropped or moved fails here until both lists
// of its kind are updated. Title and origin are tied by position: for video, index 5 is "GIF
// maker" in one list and gifMaker in the other.
TEST(OpenedFileRows, EachKindOffersItsToolsInOrderWithTheirOrigins) {
  EXPECT_EQ(titlesOf(FileType::video), QStringList({"Compressor", "Converter", "Resizer", "Flip / Rotate",
                                                    "Change speed", "GIF maker", "Audio extractor"}));
  EXPECT_EQ(originsOf(FileType::video),
            QList<TaskFrom>({TaskFrom::videoCompressor, TaskFrom::videoConverter, TaskFrom::videoResizer,
                             TaskFrom::videoFlipRotate, TaskFrom::videoChangeSpeed, TaskFrom::gifMaker,
                             TaskFrom::audioExtractor}));
  EXPECT_EQ(titlesOf(FileType::audio), QStringList({"Converter", "Waveform video"}));
  EXPECT_EQ(originsOf(FileType::audio), QList<TaskFrom>({TaskFrom::audioConverter, TaskFrom::audioWaveformVideo}));
  EXPECT_EQ(titlesOf(FileType::image), QStringList({"Converter", "Compressor", "Resizer"}));
  EXPECT_EQ(originsOf(FileType::image),
            QList<TaskFrom>({TaskFrom::imageConverter, TaskFrom::imageCompressor, TaskFrom::imageResizer}));
  EXPECT_EQ(titlesOf(FileType::gif), QStringList({"GIF compressor"}));
  EXPECT_EQ(originsOf(FileType::gif), QList<TaskFrom>({TaskFrom::gifCompressor}));
  // A row without a picture would pass the title and origin checks above, so the icons are checked
  // separately for the four kinds.
  for (FileType type : {FileType::video, FileType::audio, FileType::image, FileType::gif}) {
    for (const auto& row : OpenedFileDialogState::toolRowsOf(type))
      EXPECT_FALSE(row.icon.isNull()) << row.title.toStdString();
  }
}

// Titles repeat between kinds: "Converter" is offered for video, audio and image, and its rows
// must carry equal icons.
TEST(OpenedFileRows, ATitleShowsOneIconWhateverTheKind) {
  // The map lives outside both loops because the comparison has to reach from one kind to the
  // next.
  std::map<QString, Icon> iconOfTitle;
  for (FileType type : {FileType::video, FileType::audio, FileType::image, FileType::gif}) {
    for (const auto& row : OpenedFileDialogState::toolRowsOf(type)) {
      // emplace leaves an existing entry alone, so known->second is the icon first seen for the
      // title. At a title's first appearance the icon is compared with its own copy and passes;
      // later appearances are measured against that first one.
      const auto [known, added] = iconOfTitle.emplace(row.title, row.icon);
      EXPECT_EQ(known->second, row.icon) << row.title.toStdString() << " of kind " << int(type);
    }
  }
}

// The heading does not identify the kind: image, gif and no kind share "Image Tool(s)". The kind
// text does tell image and GIF apart, since it ends in the name of the enumerator.
TEST(OpenedFileRows, HeadingsAndKindTexts) {
  EXPECT_EQ(OpenedFileDialogState::toolsHeadingOf(FileType::video), "Video Tool(s)");
  EXPECT_EQ(OpenedFileDialogState::toolsHeadingOf(FileType::audio), "Audio Tool(s)");
  EXPECT_EQ(OpenedFileDialogState::toolsHeadingOf(FileType::image), "Image Tool(s)");
  EXPECT_EQ(OpenedFileDialogState::toolsHeadingOf(FileType::gif), "Image Tool(s)");
  EXPECT_EQ(OpenedFileDialogState::toolsHeadingOf(std::nullopt), "Image Tool(s)");
  EXPECT_EQ(OpenedFileDialogState::fileTypeText(FileType::video), "_FileType.video");
  EXPECT_EQ(OpenedFileDialogState::fileTypeText(FileType::gif), "_FileType.gif");
}

struct EditCase {
  // Becomes the last part of the test name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  ImageEditorOptions options;
  const char* summary;
};

// Flips and rotation stay optional on their way into the options, because nullopt and false differ
// here: with a crop and a 90 degree turn, two empty flips give an empty summary, while two false
// ones give "APPLIED: CROP, ROTATE".
ImageEditorOptions edits(std::optional<bool> flipX, std::optional<bool> flipY, std::optional<int> rotate,
                         bool cropped) {
  ImageEditorOptions o;
  o.flipX = flipX;
  o.flipY = flipY;
  o.rotateAngle = rotate;
  // The four crop fields are set together or left at their defaults, so no row describes half a
  // crop.
  if (cropped) {
    o.cropX = 10;
    o.cropY = 20;
    o.cropWidth = 100;
    o.cropHeight = 50;
  }
  return o;
}

class EditSummary : public ::testing::TestWithParam<EditCase> {};

// The record is built by hand and no file is written, as the summary is taken from the options in
// the record.
TEST_P(EditSummary, NamesTheAppliedEditsInCapitals) {
  InputImage image("/media/photo.png", 1000, 400, 300, "png");
  image.editorOptions = GetParam().options;
  EXPECT_EQ(OpenedFileDialogState::getEditInfo(image), GetParam().summary);
}

// An empty summary has two causes: no flip value at all, or values that change nothing (false,
// false, 0). One true flip is enough for FLIP, and the words keep the order CROP, FLIP, ROTATE
// with a comma between them, whichever of them apply.
INSTANTIATE_TEST_SUITE_P(
    Images, EditSummary,
    ::testing::Values(EditCase{"neverEdited", ImageEditorOptions{}, ""},
                      // A crop without a confirmed editor run is not shown either.
                      EditCase{"cropButNoFlipValue", edits(std::nullopt, std::nullopt, 90, true), ""},
                      EditCase{"confirmedWithoutChanges", edits(false, false, 0, false), ""},
                      EditCase{"croppedAndRotated", edits(false, false, 90, true), "APPLIED: CROP, ROTATE"},
                      EditCase{"flippedVertically", edits(false, true, 0, false), "APPLIED: FLIP"},
                      EditCase{"everything", edits(true, false, 270, true), "APPLIED: CROP, FLIP, ROTATE"},
                      EditCase{"rotatedOnly", edits(false, false, 180, false), "APPLIED: ROTATE"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace
