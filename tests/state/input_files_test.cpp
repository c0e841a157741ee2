/*
 * Tests how files come onto the tool pages: which are accepted, what is read from them, and what
 * the user is told about the rest. Each test drives a TaskProvider with real ffmpeg tools on files
 * it has just made, then looks at three places: the page's input list, the messages kept by the
 * feedback object, and rebuildKeys, the names of the views to be rebuilt. Adding is awaited, but
 * thumbnails and covers arrive afterwards, so tests must wait for them before reading their paths.
 */
#include <memory>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "state/state_test_support.h"
#include "support/camera_media.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/thumbnails.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

// The pages that take videos. A change to the list of one is announced under all eight keys.
const QStringList kVideoKeys = {"videoConverter", "videoCompressor", "videoChangeSpeed", "videoAudioExtractor",
                                "videoGifMaker",  "videoMerger",     "videoResizer",     "videoFlipRotate"};

// Gives each test a new provider with nothing added. A test that opens no page works on
// videoCompressor, where its videos then turn up.
class InputFilesTest : public StateTest {
 protected:
  void SetUp() override {
    // The base goes first, because the provider is built with the feedback object it holds.
    StateTest::SetUp();
    useRealTools();
    provider = std::make_unique<TaskProvider>(feedback);
  }
  void TearDown() override {
    // The provider goes before the base clears up what the provider was using.
    provider.reset();
    StateTest::TearDown();
  }

  InputVideoList videos(const QString& page) const {
    // Looks the page up without creating an entry, so asking about a page never used gives an
    // empty list and changes nothing. The list is a copy, but its pointers are shared: a thumbnail
    // set later shows through it.
    const auto found = provider->inputVideos.find(page);
    return found == provider->inputVideos.end() ? InputVideoList{} : found->second;
  }
  InputAudioList audios(const QString& page) const {
    const auto found = provider->inputAudios.find(page);
    return found == provider->inputAudios.end() ? InputAudioList{} : found->second;
  }
  InputImageList images(const QString& page) const {
    const auto found = provider->inputImages.find(page);
    return found == provider->inputImages.end() ? InputImageList{} : found->second;
  }
  static QString renamed(const QString& path, const QString& name) {
    // Changes the whole name, ending included, and leaves the contents alone: still.png can become
    // still.dat and go on holding a PNG.
    const QString target = QFileInfo(path).absolutePath() + "/" + name;
    QFile::rename(path, target);
    return target;
  }
  QString mp3WithTrack(const QString& name, const QString& track) {
    const QString path = folder("music") + "/" + name;
    // A fatal assertion cannot be used in a function that returns a value, so a failed run is
    // reported and the path returned all the same.
    EXPECT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", {"-y", "-v", "error", "-f", "lavfi", "-i",
                                                      "sine=frequency=440:duration=1", "-metadata",
                                                      "track=" + track, "-metadata", "artist=Ada", path}));
    return path;
  }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(InputFilesTest, ExtensionTestsFollowTheKindTables) {
  // The page matters only to the image column, since the video and audio tests are static and know
  // nothing of the open tool.
  struct Case {
    QString path;
    QString page;
    bool video;
    bool audio;
    bool image;
  };
  // Only names are judged, whatever their case. The last dot of the file name counts, so a.b.mkv
  // is a video, while the dot in the folder of /m.mp4/file gives that file no ending. GIFs depend
  // on the page: the converter and the GIF compressor take them, the resizer does not.
  const std::vector<Case> cases = {
      {"/m/clip.MP4", "videoCompressor", true, false, false},
      {"/m/a.b.mkv", "videoCompressor", true, false, false},
      {"/m/film.3gp", "videoCompressor", true, false, false},
      {"/m/song.FLAC", "audioConverter", false, true, false},
      {"/m/tune.mid", "audioConverter", false, true, false},
      {"/m/photo.png", "imageConverter", false, false, true},
      {"/m/photo.HEIC", "imageConverter", false, false, true},
      {"/m/scan.tif", "imageConverter", false, false, true},
      {"/m/scan.TIF", "imageResizer", false, false, true},
      {"/m/photo.jpe", "imageCompressor", false, false, true},
      {"/m/photo.jfif", "imageConverter", false, false, true},
      {"/m/photo.heif", "imageConverter", false, false, true},
      {"/m/old.dib", "imageConverter", false, false, true},
      {"/m/scan.tif", "gifimageCompressor", false, false, false},
      {"/m/anim.gif", "imageConverter", false, false, true},  // the converter writes GIFs anew too
      {"/m/anim.gif", "imageResizer", false, false, false},
      {"/m/anim.GIF", "gifimageCompressor", false, false, true},
      {"/m/photo.png", "gifimageCompressor", false, false, false},
      {"/m/capture.ts", "videoCompressor", true, false, false},
      {"/m/00001.MTS", "videoCompressor", true, false, false},
      {"/m/tape.dv", "videoConverter", true, false, false},
      {"/m/commons.ogv", "videoConverter", true, false, false},
      {"/m/VTS_01_1.VOB", "videoConverter", true, false, false},
      {"/m/poster.psd", "imageConverter", false, false, true},
      {"/m/app.ico", "imageResizer", false, false, true},
      {"/m/photo.AVIF", "imageCompressor", false, false, true},
      {"/m/noextension", "videoCompressor", false, false, false},
      {"/m.mp4/file", "videoCompressor", false, false, false},
  };
  for (const Case& c : cases) {
    provider->selectedTool = c.page;
    EXPECT_EQ(InputFiles::isVideoFile(c.path), c.video) << c.path.toStdString();
    EXPECT_EQ(InputFiles::isAudioFile(c.path), c.audio) << c.path.toStdString();
    EXPECT_EQ(provider->isImageFile(c.path), c.image) << c.path.toStdString() << " on " << c.page.toStdString();
  }
}

// A name of no kind (a receiver's own ending, none at all) is no refusal: the probe decides. A
// picture or a text under such a name is still no video.
TEST_F(InputFilesTest, AFileNamedByNoKindIsTakenForWhatItHolds) {
  // The format is forced with -f, because ffmpeg cannot tell one from the ending .rec.
  const QString show = fixtures::recordedAs(scratch(), "show.rec", QSize(160, 90), 1.0,
                                            {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-f", "mpegts"});
  const QString still = renamed(fixtures::stillImage(scratch(), "still.png", QSize(40, 30)), "still.dat");
  writeFile(scratch() + "/notes", "plain words, no picture");
  provider->openScreen("videoConverter");
  awaitTask(provider->addInputVideos({still, show, scratch() + "/notes"}, nullptr));
  const InputVideoList added = videos("videoConverter");
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added[0]->path, show);
  EXPECT_EQ(added[0]->mediaInformation.fileFormatInfo.format_name, "mpegts");
  // Both refused files share one message, named in the order they were given.
  EXPECT_EQ(feedback->toasts(), QStringList({"2 files are not video files: still.dat, notes."}));
}

TEST_F(InputFilesTest, AddingVideosKeepsNewVideosSkipsRepeatsAndReportsTheRest) {
  const QString clip = renamed(fixtures::videoWithTone(scratch(), "clip.mp4", 1.0), "clip.MP4");
  writeFile(scratch() + "/a.txt", "a");
  writeFile(scratch() + "/b.doc", "b");

  // The clip is given twice in one call, so a repeat has to be noticed within the call and not
  // only against the list from before.
  awaitTask(provider->addInputVideos({clip, scratch() + "/a.txt", scratch() + "/b.doc", clip}, nullptr));
  const InputVideoList added = videos("videoCompressor");
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added[0]->path, clip);
  EXPECT_TRUE(added[0]->mediaInformation.hasVideo());
  // The card counts the four paths given, repeat included, and closes before the toast appears.
  // The repeated clip is not mentioned.
  EXPECT_EQ(feedback->log(), QStringList({"loading:Loading...|Gathering metadata of 4 file(s)", "closed:Loading...",
                                          "toast:2 files are not video files: a.txt, b.doc."}));
  for (const QString& key : kVideoKeys) EXPECT_TRUE(provider->rebuildKeys.contains(key)) << key.toStdString();

  // The thumbnail follows on its own, named for the file.
  ASSERT_TRUE(waitUntil([&] { return added[0]->thumbnailPath.has_value(); }));
  // The picture's path follows from the file and a label for the kind of picture, so the test can
  // work it out for itself.
  EXPECT_EQ(*added[0]->thumbnailPath, Thumbnails::inputPicturePath(clip, "frame at 1 s"));
  // Having a path does not prove that the picture has been written, so its size is waited for
  // separately.
  EXPECT_TRUE(waitUntil([&] { return QFileInfo(*added[0]->thumbnailPath).size() > 0; }));
  // The input's own id is a key too, which lets its row alone be rebuilt when the picture arrives.
  EXPECT_TRUE(provider->rebuildKeys.contains(added[0]->id));

  feedback->clear();
  awaitTask(provider->addInputVideos({clip}, nullptr));
  EXPECT_EQ(videos("videoCompressor").size(), 1);
  // Adding a file already on the page is silently ignored and is no error.
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

TEST_F(InputFilesTest, TheAudioExtractorDropsVideosWithoutSound) {
  provider->openScreen("videoAudioExtractor");
  const QString silent = fixtures::videoOnly(scratch(), "silent.mp4", 0.5);
  const QString tone = fixtures::videoWithTone(scratch(), "tone.mp4", 0.5);
  awaitTask(provider->addInputVideos({silent, tone}, nullptr));
  const InputVideoList kept = videos("videoAudioExtractor");
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0]->path, tone);
  // The silent clip is readable and is a video, so it gets a message of its own and is not counted
  // as a file that couldn't be loaded.
  EXPECT_EQ(feedback->toasts(), QStringList({"1 file doesn't have audio: silent.mp4."}));
}

TEST_F(InputFilesTest, UnreadableFilesOfEveryKindAreCountedAndTheOthersAdded) {
  const QString good = fixtures::videoWithTone(scratch(), "good.mp4", 0.5);
  const QString later = fixtures::videoWithTone(scratch(), "later.mp4", 0.5);
  writeFile(scratch() + "/text.mp4", "not a video at all");
  writeFile(scratch() + "/empty.mkv", "");
  QFile::copy(good, scratch() + "/cut.mp4");
  // The first 200 bytes keep the right ending and the start of a real file, but not enough for a
  // probe to read.
  QFile::resize(scratch() + "/cut.mp4", 200);  // a header cut short
  // A folder whose name ends like a video's.
  QDir(scratch()).mkpath("folder.mp4");
  // Cleared so that the key checked below can only come from this call.
  provider->rebuildKeys.clear();

  awaitTask(provider->addInputVideos({good, scratch() + "/text.mp4", scratch() + "/empty.mkv", scratch() + "/cut.mp4",
                                      scratch() + "/folder.mp4", scratch() + "/missing.mp4", later},
                                     nullptr));
  const InputVideoList kept = videos("videoCompressor");
  // The good files stand first and last in the call, so a failure in between must neither stop the
  // loop nor upset the order.
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0]->path, good);
  EXPECT_EQ(kept[1]->path, later);
  // Three names are spelled out and the others counted: five failures leave "and 2 more", for the
  // folder and the missing file.
  EXPECT_EQ(feedback->toasts(), QStringList({"5 files couldn't be loaded: text.mp4, empty.mkv, cut.mp4 and 2 more."}));
  EXPECT_EQ(feedback->openCards(), 0);
  EXPECT_TRUE(provider->rebuildKeys.contains("videoConverter"));
  EXPECT_TRUE(waitUntil([&] { return kept[1]->thumbnailPath.has_value(); }));

  // The same rule for audio pages.
  provider->openScreen("audioConverter");
  feedback->clear();
  const QString song = fixtures::audioOnly(scratch(), "song.mp3");
  writeFile(scratch() + "/noise.mp3", "not audio");
  awaitTask(provider->addInputAudios({scratch() + "/noise.mp3", song}, nullptr));
  ASSERT_EQ(provider->inputAudios["audioConverter"].size(), 1);
  EXPECT_EQ(feedback->toasts(), QStringList({"1 file couldn't be loaded: noise.mp3."}));
}

// ffprobe names a text file called .flac "flac" from its extension and exits 0: such a file, and
// one without a stream of the page's kind, is unreadable there, never an input.
TEST_F(InputFilesTest, FilesWithoutAUsableStreamOfThePageKindAreUnreadable) {
  const QString song = fixtures::audioOnly(folder("audio"), "song.flac", 0.5);
  const QString clip = fixtures::videoWithTone(folder("video"), "clip.mp4", 0.5);
  const QString voice = fixtures::audioOnly(folder("voice"), "voice.m4a", 0.5);
  // Holds sound alone but carries a video's ending, so the name says video and only the streams
  // tell otherwise.
  const QString voiceMp4 = renamed(voice, "voice.mp4");
  writeFile(scratch() + "/notes.flac", "this is a plain text file, not audio at all!!\n");
  writeFile(scratch() + "/notes.wav", "RIFF but nothing after it");
  writeFile(scratch() + "/notes.mpg", "not a program stream either");
  // The toast field joins the expected messages with a bar, in the order they appear, and is split
  // again before the comparison.
  struct Case {
    QString page;
    QStringList given;
    QString kept;
    QString toast;
  };
  const std::vector<Case> cases = {
      {"audioConverter",
       {scratch() + "/notes.flac", song, scratch() + "/notes.wav"},
       song,
       "2 files couldn't be loaded: notes.flac, notes.wav."},
      // Sound alone in an MP4 is audio, not an unreadable video.
      {"videoConverter",
       {voiceMp4, clip, scratch() + "/notes.mpg"},
       clip,
       "1 file couldn't be loaded: notes.mpg.|1 file is not a video file: voice.mp4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.toStdString());
    feedback->clear();
    provider->openScreen(c.page);
    // The call names no kind of file; the page opened just above decides how the paths are taken.
    awaitTask(provider->addInputs(c.given, nullptr));
    QStringList kept;
    if (c.page == "audioConverter") {
      for (const auto& input : audios(c.page)) kept << input->path;
    } else {
      for (const auto& input : videos(c.page)) kept << input->path;
    }
    EXPECT_EQ(kept, QStringList{c.kept});
    EXPECT_EQ(feedback->toasts(), c.toast.split('|'));
  }
}

TEST_F(InputFilesTest, FilesStillBeingProbedWhenThePageChangesStayWithTheirPage) {
  const QString first = fixtures::videoWithTone(scratch(), "first.mp4", 0.5);
  const QString second = fixtures::videoWithTone(scratch(), "second.mp4", 0.5);
  // The task starts running when it is created and pauses at its first wait, so the page below
  // changes in the middle of the work.
  QCoro::Task<void> adding = provider->addInputVideos({first, second}, nullptr);
  provider->openScreen("videoConverter");  // while the first probe runs
  awaitTask(std::move(adding));
  // The page is the one that was open when adding began, not the one open when the probes end. The
  // thumbnail below finds its input on that page too.
  EXPECT_EQ(videos("videoCompressor").size(), 2);
  EXPECT_TRUE(videos("videoConverter").isEmpty());
  EXPECT_TRUE(provider->rebuildKeys.contains("videoCompressor"));
  EXPECT_TRUE(waitUntil([&] { return videos("videoCompressor")[1]->thumbnailPath.has_value(); }));
}

TEST_F(InputFilesTest, SameNamedVideosOfTwoFoldersGetThumbnailsOfTheirOwn) {
  const QString one = fixtures::videoWithTone(folder("one"), "clip.mp4", 0.5);
  const QString two = fixtures::videoWithTone(folder("two"), "clip.mp4", 0.5);
  awaitTask(provider->addInputVideos({one, two}, nullptr));
  const InputVideoList added = videos("videoCompressor");
  ASSERT_EQ(added.size(), 2);
  // The two pictures are made independently and may arrive in either order, so both are awaited
  // before they are compared.
  ASSERT_TRUE(waitUntil([&] { return added[0]->thumbnailPath && added[1]->thumbnailPath; }));
  EXPECT_NE(*added[0]->thumbnailPath, *added[1]->thumbnailPath);
  EXPECT_TRUE(QFileInfo::exists(*added[0]->thumbnailPath));
  EXPECT_TRUE(QFileInfo::exists(*added[1]->thumbnailPath));
}

// Counts pictures only; other files kept in the same folder, such as waveform caches, are left
// out.
QStringList picturesIn(const QString& dir) { return QDir(dir).entryList({"*.jpg"}, QDir::Files); }

// A day of adding the same files again: one picture per file, made once, and a new one only
// when the file has changed.
TEST_F(InputFilesTest, AFileAddedAgainReusesItsThumbnailUntilItChanges) {
  const QString clip = fixtures::videoWithTone(folder("media"), "clip.mp4", 0.5);
  // One round of adding, waiting for the picture and removing. Without the removal the next round
  // on the same page would be a repeat and be ignored. The local pointer keeps the input readable
  // after it has left the list.
  const auto addedAgain = [&](const QString& page) {
    provider->openScreen(page);
    awaitTask(provider->addInputVideos({clip}, nullptr));
    const std::shared_ptr<InputVideo> input = videos(page).first();
    EXPECT_TRUE(waitUntil([&] { return input->thumbnailPath.has_value(); }));
    EXPECT_TRUE(QFileInfo(input->thumbnailPath.value_or(QString())).size() > 0);
    provider->removeInputVideo({input});
    return input->thumbnailPath.value_or(QString());
  };
  const QString first = addedAgain("videoCompressor");
  const QDateTime made = QFileInfo(first).lastModified();
  EXPECT_EQ(addedAgain("videoCompressor"), first);
  EXPECT_EQ(addedAgain("videoConverter"), first);
  // The same path could also mean a picture written again in place; the unchanged time rules that
  // out.
  EXPECT_EQ(QFileInfo(first).lastModified(), made) << "made once";
  EXPECT_EQ(picturesIn(TaskProviderBase::thumbnailsDir()), QStringList{QFileInfo(first).fileName()});

  // The same name with other contents is another file.
  fixtures::videoWithTone(folder("media"), "clip.mp4", 1.0);
  const QString changed = addedAgain("videoCompressor");
  // The path of the video is the same as before and only its contents differ, so the picture's
  // name cannot rest on the path alone.
  EXPECT_NE(changed, first);
  // The picture of the earlier contents is still there: adding a file does not clear away old
  // ones.
  EXPECT_EQ(picturesIn(TaskProviderBase::thumbnailsDir()).size(), 2);
}

// Pictures go once nothing names them; whatever a history row, a saved playground or a listed
// input names stays, and so do the waveform caches beside them.
TEST_F(InputFilesTest, ThePruneKeepsEveryPictureStillNamed) {
  const QString dir = TaskProviderBase::thumbnailsDir();
  QDir().mkpath(dir);
  // The first three will each be named by something below: a history row, a playground and an
  // input. Nothing will name the two orphans.
  const QStringList pictures{"row_1.jpg", "playground_2.jpg", "input_3.jpg", "orphan_4.jpg", "orphan_5.part.jpg"};
  for (const QString& name : pictures) writeFile(dir + "/" + name, "picture");
  writeFile(dir + "/song.txt", "0.1 -20");
  // An hour back, so that these files look left over from an earlier run and not just made.
  const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
  for (const QString& name : QDir(dir).entryList(QDir::Files)) {
    QFile file(dir + "/" + name);
    // QFile sets times only on an open file, and ReadWrite opens it without emptying it, as
    // WriteOnly would.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(earlier, QFileDevice::FileModificationTime));
  }
  const std::shared_ptr<OutputFile> row = record(TaskFrom::videoConverter, "/in.mp4", "/out.mp4");
  row->status = OutputStatus::success;
  row->thumbnailPath = dir + "/row_1.jpg";
  awaitTask(Cache::database().addFile(*row));
  // The picture is named somewhere inside the saved JSON, under a key of no special meaning, and
  // this must be enough to keep it.
  awaitTask(Cache::database().addToPlaygrounds(QStringLiteral(R"({"note":"%1/playground_2.jpg"})").arg(dir), "p1"));
  const QString clip = fixtures::videoWithTone(folder("media"), "clip.mp4", 0.5);
  awaitTask(provider->addInputVideos({clip}, nullptr));
  const std::shared_ptr<InputVideo> input = videos("videoCompressor").first();
  ASSERT_TRUE(waitUntil([&] { return input->thumbnailPath.has_value(); }));
  QFile made(*input->thumbnailPath);  // an earlier run's picture, as the others
  ASSERT_TRUE(made.open(QIODevice::ReadWrite));
  ASSERT_TRUE(made.setFileTime(earlier, QFileDevice::FileModificationTime));
  // Now the input names input_3.jpg, and nothing names the picture made for it any more.
  input->thumbnailPath = dir + "/input_3.jpg";

  awaitTask(provider->pruneThumbnails());
  // Of seven files four stay. The two orphans and the clip's abandoned picture go; song.txt stays
  // though nothing names it.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name),
            QStringList({"input_3.jpg", "playground_2.jpg", "row_1.jpg", "song.txt"}));
}

TEST_F(InputFilesTest, ImagePagesTakeTheirOwnKindAndRecordTheImageFacts) {
  const QString png = renamed(fixtures::stillImage(scratch(), "photo.png", QSize(40, 30)), "photo.PNG");
  const QString gif = fixtures::stillImage(scratch(), "anim.gif", QSize(20, 10));
  struct Case {
    QString page;
    QString kept;
    QString refusedName;
  };
  // Both files are offered to each page, so what one page keeps the other must refuse.
  const std::vector<Case> cases = {{"gifimageCompressor", gif, "photo.PNG"}, {"imageResizer", png, "anim.gif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.toStdString());
    feedback->clear();
    provider->openScreen(c.page);
    awaitTask(provider->addInputImages({png, gif}, nullptr));
    const InputImageList kept = images(c.page);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0]->path, c.kept);
    EXPECT_EQ(feedback->toasts(), QStringList({"1 file is not an image file: " + c.refusedName + "."}));
  }
  // The converter takes both.
  feedback->clear();
  provider->openScreen("imageConverter");
  awaitTask(provider->addInputImages({png, gif}, nullptr));
  EXPECT_EQ(images("imageConverter").size(), 2);
  EXPECT_EQ(feedback->toasts(), QStringList());
  // Added in the loop above and still there, since opening another page leaves the lists of
  // earlier ones alone.
  const auto photo = images("imageResizer")[0];
  EXPECT_EQ(photo->size, QFileInfo(png).size());
  EXPECT_EQ(photo->width, 40);
  EXPECT_EQ(photo->height, 30);
  // The ending is recorded as written in the file name, capitals included.
  EXPECT_EQ(photo->extensionName, "PNG");
}

TEST_F(InputFilesTest, ImagesThatCannotBeReadAreCountedAndTheOthersAdded) {
  provider->openScreen("imageCompressor");
  const QString good = fixtures::stillImage(scratch(), "good.png");
  writeFile(scratch() + "/broken.png", "no picture");
  awaitTask(provider->addInputImages({scratch() + "/broken.png", good, scratch() + "/missing.jpg"}, nullptr));
  ASSERT_EQ(images("imageCompressor").size(), 1);
  // A broken picture and a missing one are reported alike, and neither keeps the good file between
  // them from being added.
  EXPECT_EQ(feedback->toasts(), QStringList({"2 files couldn't be loaded: broken.png, missing.jpg."}));

  feedback->clear();
  awaitTask(provider->addInputImages({good}, nullptr));
  EXPECT_EQ(images("imageCompressor").size(), 1);
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

TEST_F(InputFilesTest, TheMetadataPagePrefillsTheTagsAndTakesTheCover) {
  provider->openScreen("audioMetadata");
  // The tag may hold a number and a total: "3/12" becomes track 3 of 12, while a plain "3" in the
  // next file leaves the total unset, not empty.
  const QString full = mp3WithTrack("full.mp3", "3/12");
  const QString single = mp3WithTrack("single.mp3", "3");
  const QString covered = fixtures::mp3WithCover(folder("music"), "covered.mp3", 1.0);
  awaitTask(provider->addInputAudios({full, single, covered}, nullptr));
  const InputAudioList added = audios("audioMetadata");
  ASSERT_EQ(added.size(), 3);
  // mp3WithTrack writes no title tag, so the title offered is the file's name without its ending.
  EXPECT_EQ(added[0]->audioMetadataOptions.title, "full");
  EXPECT_EQ(added[0]->audioMetadataOptions.artist, "Ada");
  EXPECT_EQ(added[0]->audioMetadataOptions.track, "3");
  EXPECT_EQ(added[0]->audioMetadataOptions.totalTrackNo, "12");
  EXPECT_EQ(added[1]->audioMetadataOptions.track, "3");
  EXPECT_FALSE(added[1]->audioMetadataOptions.totalTrackNo.has_value());
  EXPECT_FALSE(added[1]->audioMetadataOptions.album.has_value());
  EXPECT_TRUE(provider->rebuildKeys.contains("audioConverter"));
  EXPECT_TRUE(provider->rebuildKeys.contains("audioMetadata"));

  // Only the third file was made with a cover, and it arrives after adding has ended.
  ASSERT_TRUE(waitUntil([&] { return added[2]->coverPath.has_value(); }));
  EXPECT_EQ(*added[2]->coverPath, Thumbnails::inputPicturePath(covered, "cover"));
  // The cover found is also offered as the artwork to be written, so the page starts with the
  // picture the file already has.
  EXPECT_EQ(added[2]->audioMetadataOptions.artworkPath, added[2]->coverPath);
  EXPECT_TRUE(QFileInfo::exists(*added[2]->coverPath));
  EXPECT_FALSE(added[0]->coverPath.has_value());
}

TEST_F(InputFilesTest, TheAudioPageReportsFilesOfOtherKinds) {
  provider->openScreen("audioConverter");
  const QString clip = fixtures::videoWithTone(scratch(), "x.mp4", 0.5);
  // The clip has sound and is refused all the same, since its name marks it as a video. The text
  // file was never written, yet it is called a wrong kind and not unreadable.
  awaitTask(provider->addInputAudios({clip, scratch() + "/y.txt"}, nullptr));
  EXPECT_TRUE(audios("audioConverter").isEmpty());
  EXPECT_EQ(feedback->toasts(), QStringList({"2 files are not audio files: x.mp4, y.txt."}));
}

TEST_F(InputFilesTest, RemovingInputsEmptiesTheOpenPageListAndNotifiesItsKeys) {
  // Built by hand from paths that need not exist, because removing inputs reads no files.
  auto a = std::make_shared<InputVideo>(MediaInformation(), "/m/a.mp4");
  auto b = std::make_shared<InputVideo>(MediaInformation(), "/m/b.mp4");
  provider->inputVideos["videoCompressor"] = {a, b};
  provider->inputVideos["videoConverter"] = {a};
  provider->removeInputVideo({a, b});
  // The page keeps its entry with an empty list; the entry itself is not erased.
  ASSERT_EQ(provider->inputVideos.count("videoCompressor"), 1u);
  EXPECT_TRUE(provider->inputVideos["videoCompressor"].isEmpty());
  // Removal touches the open page only, so the same input stays on the converter's list.
  EXPECT_EQ(provider->inputVideos["videoConverter"].size(), 1);
  EXPECT_EQ(provider->rebuildKeys.size(), 8);

  provider->rebuildKeys.clear();
  provider->openScreen("audioMerger");
  // Cleared again after the page change, so that keys announced by opening the page cannot mix
  // with those of the removal.
  provider->rebuildKeys.clear();
  auto song = std::make_shared<InputAudio>(MediaInformation(), "/m/s.mp3");
  provider->inputAudios["audioMerger"] = {song};
  provider->removeInputAudios({song});
  EXPECT_TRUE(provider->inputAudios["audioMerger"].isEmpty());
  EXPECT_EQ(provider->rebuildKeys, QStringList({"audioConverter", "audioMerger"}));

  provider->openScreen("imageResizer");
  provider->rebuildKeys.clear();
  auto photo = std::make_shared<InputImage>("/m/p.png", 1, 1, 1, "png");
  provider->inputImages["imageResizer"] = {photo};
  provider->removeInputImages({photo});
  EXPECT_TRUE(provider->inputImages["imageResizer"].isEmpty());
  // Every image tool's key, in catalogue order.
  EXPECT_EQ(provider->rebuildKeys, QStringList({"imageResizer", "imageCompressor", "imageConverter",
                                                "imageCropFlipRotate", "gifimageCompressor"}));
}

TEST_F(InputFilesTest, APictureProbeGivesItsSizeAndAnUnreadableFileNothing) {
  const QString picture = fixtures::stillImage(scratch(), "bg.png", QSize(64, 48));
  const auto size = awaitTask(provider->awAddImage(picture));
  ASSERT_TRUE(size.has_value());
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*size, (ImageWithSize{picture, 64.0, 48.0}));
  writeFile(scratch() + "/bad.png", "nothing");
  // A picture that cannot be read gives no value at all, not a size of zero.
  EXPECT_FALSE(awaitTask(provider->awAddImage(scratch() + "/bad.png")).has_value());
}

}  // namespace
