// The dialog state on real files: the load by kind, a file that cannot be loaded, a state gone
// while it loads, and "Start" writing the trim range into the started tool's record.

#include <chrono>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "opened_file/opened_file_support.h"
#include "support/media_fixtures.h"

namespace {

using namespace std::chrono_literals;
using namespace opened_file_test;
using FileType = OpenedFileDialogState::FileType;
using Duration = OpenedFileDialogState::Duration;

using OpenedFileLoad = OpenedFileTest;
using OpenedFileStart = OpenedFileTest;

// A kind comes with exactly one record. The two others must stay empty, since a leftover one would
// contradict fileType.
TEST_F(OpenedFileLoad, AVideoGetsItsRecordAndThumbnail) {
  const QString path = fixtures::videoWithTone(folder("media"), "clip.MOV", 2.0);
  auto provider = makeProvider();
  OpenedFileDialogState state(path, provider.get());
  // The state counts as loading from its construction on, before loadFile has been called.
  EXPECT_TRUE(state.isLoading);
  load(state);
  EXPECT_FALSE(state.isLoading);
  EXPECT_FALSE(state.loadError.has_value());
  ASSERT_EQ(state.fileType, FileType::video);
  // The pointer is asserted, not just expected, because the lines below dereference it and a null
  // one would crash the whole test program.
  ASSERT_TRUE(state.inputVideo);
  EXPECT_EQ(state.inputVideo->path, path);
  // The length of an encoded file depends on whole frames and audio packets, so anything from 1.9
  // to 2.1 seconds is accepted.
  EXPECT_NEAR(std::chrono::duration<double>(state.inputVideo->mediaInformation.duration()).count(), 2.0, 0.1);
  ASSERT_TRUE(state.inputVideo->thumbnailPath.has_value());
  EXPECT_TRUE(QFileInfo(*state.inputVideo->thumbnailPath).isFile());
  EXPECT_FALSE(state.inputAudio);
  EXPECT_FALSE(state.inputImage);
  EXPECT_TRUE(reports->reports.empty());
}

TEST_F(OpenedFileLoad, AnAudioFileGetsItsRecordAndCoverPath) {
  const QString path = fixtures::mp3WithCover(folder("media"), "song.mp3", 2.0);
  auto provider = makeProvider();
  OpenedFileDialogState state(path, provider.get());
  load(state);
  ASSERT_EQ(state.fileType, FileType::audio);
  ASSERT_TRUE(state.inputAudio);
  ASSERT_TRUE(state.inputAudio->coverPath.has_value());
  EXPECT_TRUE(QFileInfo(*state.inputAudio->coverPath).isFile());
  // fileDuration also answers for audio. The bound lies half a second under the 2 second fixture,
  // so it proves that a real length was read without relying on the exact one.
  EXPECT_GT(state.fileDuration(), 1500ms);
}

TEST_F(OpenedFileLoad, AnAudioFileWithoutCoverStillLoads) {
  const QString path = fixtures::audioOnly(folder("media"), "tone.flac", 1.0);
  auto provider = makeProvider();
  OpenedFileDialogState state(path, provider.get());
  load(state);
  ASSERT_EQ(state.fileType, FileType::audio);
  // No picture, no path: the tile shows none, as for a file added on a page.
  EXPECT_FALSE(state.inputAudio->coverPath.has_value());
}

// Files from phones and downloads open as the kind their streams are, not as their names say:
// Opus alone in WebM and AAC alone in MP4 are audio, a WebM with a picture is a video.
TEST_F(OpenedFileLoad, AMediaFileOpensAsTheKindItsStreamsAre) {
  // In the first two cases the extension belongs to a container that can hold video, so a load
  // that went by the name alone would give the wrong kind.
  const QString dir = folder("media");
  auto provider = makeProvider();
  const struct {
    QString path;
    FileType kind;
  } cases[] = {
      {fixtures::opusInWebm(dir, "opus.webm", 1.0), FileType::audio},
      {fixtures::audioOnly(dir, "voice.mp4", 1.0), FileType::audio},
      {fixtures::videoWithTone(dir, "clip.webm", 0.5, QSize(64, 48)), FileType::video},
  };
  for (const auto& c : cases) {
    // Adds the path to each failure message of this round, which the assertions below do not print
    // themselves.
    SCOPED_TRACE(c.path.toStdString());
    OpenedFileDialogState state(c.path, provider.get());
    load(state);
    EXPECT_FALSE(state.loadError.has_value());
    ASSERT_EQ(state.fileType, c.kind);
    // Comparing two truth values checks both directions in one line: the record exists for its own
    // kind and is absent for the other.
    EXPECT_EQ(state.inputAudio != nullptr, c.kind == FileType::audio);
    EXPECT_EQ(state.inputVideo != nullptr, c.kind == FileType::video);
    // The bound has to stay below the shortest fixture, which is 0.5 seconds long.
    EXPECT_GT(state.fileDuration(), 400ms);
  }
}

TEST_F(OpenedFileLoad, PicturesGetSizeBytesAndTheExtensionAsWritten) {
  auto provider = makeProvider();
  struct Case {
    QString name;
    QString selectedTool;
    FileType kind;
    QString extension;
  };
  const QString dir = folder("media");
  // The copy has the same bytes under another name, so a different result for "upper.GIF" can only
  // come from the name and the tool. The different base name keeps the two files apart on file
  // systems that ignore case.
  const QString gif = fixtures::stillImage(dir, "anim.gif", QSize(64, 48));
  QFile::copy(gif, dir + "/upper.GIF");
  for (const Case& c : {Case{"photo.png", "videoCompressor", FileType::image, "png"},
                        Case{"anim.gif", "videoCompressor", FileType::gif, "gif"},
                        Case{"anim.gif", "gifimageCompressor", FileType::gif, "gif"},
                        Case{"upper.GIF", "gifimageCompressor", FileType::image, "GIF"}}) {
    const QString path = dir + "/" + c.name;
    // Both GIF files exist already, so only "photo.png" is made here, and the second "anim.gif"
    // round reads the same file as the first.
    if (!QFileInfo::exists(path)) fixtures::stillImage(dir, c.name, QSize(64, 48));
    // The tool takes part in choosing the kind, so it is set before the state is built and loaded.
    // The provider is shared by the rounds, and a value left from the last one would decide this
    // one.
    provider->selectedTool = c.selectedTool;
    OpenedFileDialogState state(path, provider.get());
    load(state);
    ASSERT_EQ(state.fileType, c.kind) << c.name.toStdString();
    ASSERT_TRUE(state.inputImage) << c.name.toStdString();
    EXPECT_EQ(state.inputImage->width, 64);
    EXPECT_EQ(state.inputImage->height, 48);
    EXPECT_EQ(state.inputImage->size, QFileInfo(path).size());
    // The extension keeps its case: "upper.GIF" gives "GIF", not "gif".
    EXPECT_EQ(state.inputImage->extensionName, c.extension);
    EXPECT_EQ(state.getEditInfo(*state.inputImage), "");
  }
}

// A file of no kind is an ordinary end of loading, not a failure: there is no kind, but also no
// error text and no report.
TEST_F(OpenedFileLoad, AFileOfNoKindEndsLoadingWithNothing) {
  const QString path = folder("media") + "/notes.txt";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not media");
  // Closing flushes the buffered text, so the load meets a file with content rather than an empty
  // one.
  file.close();
  auto provider = makeProvider();
  OpenedFileDialogState state(path, provider.get());
  load(state);
  EXPECT_FALSE(state.isLoading);
  EXPECT_FALSE(state.fileType.has_value());
  EXPECT_FALSE(state.loadError.has_value());
  EXPECT_TRUE(reports->reports.empty());
}

// The paths fail in two ways: "broken.mp4" exists but holds plain text, and the other two do not
// exist. All end alike, with no kind even though their names are on a media or image list.
TEST_F(OpenedFileLoad, AFileThatCannotBeLoadedEndsWithAnErrorTextAndAReport) {
  const QString dir = folder("media");
  QFile fake(dir + "/broken.mp4");
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("this is no video at all");
  fake.close();
  auto provider = makeProvider();
  for (const QString& path : {dir + "/broken.mp4", dir + "/missing.mp3", dir + "/missing.png"}) {
    // The list belongs to the fixture and outlives a round. Without clearing, the wait below would
    // end at once on the report of the previous path.
    reports->reports.clear();
    OpenedFileDialogState state(path, provider.get());
    int changes = 0;
    QObject::connect(&state, &OpenedFileDialogState::changed, [&] { ++changes; });
    load(state);
    EXPECT_FALSE(state.isLoading) << path.toStdString();
    EXPECT_EQ(state.loadError, OpenedFileDialogState::loadErrorText());
    EXPECT_FALSE(state.fileType.has_value());
    EXPECT_FALSE(state.inputVideo || state.inputAudio || state.inputImage);
    // The end of the load is announced once, with the error already in place, so a listener has no
    // half-finished state to draw.
    EXPECT_EQ(changes, 1);
    // The report may arrive after the load has ended, so it is waited for. The assertion also
    // guards the front() calls below, which need a list that is not empty.
    ASSERT_TRUE(waitUntil([&] { return !reports->reports.empty(); })) << path.toStdString();
    EXPECT_EQ(reports->reports.front().type, "other");
    EXPECT_TRUE(reports->reports.front().error.contains("cannot be loaded"))
        << reports->reports.front().error.toStdString();
  }
}

TEST_F(OpenedFileLoad, AStateGoneWhileLoadingIsNeverTouchedAndStopsItsSteps) {
  const QString path = fixtures::videoWithTone(folder("media"), "clip.mp4", 2.0);
  auto provider = makeProvider();
  const QDir thumbnails(TaskProviderBase::thumbnailsDir());
  // The folder may already hold files from elsewhere, so the test compares listings instead of
  // expecting it to be empty.
  const QStringList before = thumbnails.entryList(QDir::Files);
  // A plain pointer, because the state has to be destroyed in the middle of the test, at a chosen
  // point.
  auto* state = new OpenedFileDialogState(path, provider.get());
  int changes = 0;
  QObject::connect(state, &OpenedFileDialogState::changed, [&] { ++changes; });
  // The coroutine starts running at this call and returns at its first suspension. The task is
  // kept so that it can still be awaited once its state is gone.
  QCoro::Task<void> loading = state->loadFile();
  delete state;  // while the worker probes
  // The load has to come to an end even without its state. A coroutine that waited forever for the
  // deleted object would hang here.
  awaitTask(std::move(loading));
  test_support::settle(provider->worker());  // a late step would have shown by now
  EXPECT_EQ(changes, 0);
  // The thumbnail step never ran for the gone state.
  EXPECT_EQ(thumbnails.entryList(QDir::Files), before);
  EXPECT_TRUE(reports->reports.empty());
}

// ---- Start ----

class StartedVideo : public OpenedFileTest {
 protected:
  // The base set-up comes first, since the helpers used below belong to the fixture. The recording
  // tools are in place before any test calls start, so that each queueing lands in calls.
  void SetUp() override {
    OpenedFileTest::SetUp();
    path = fixtures::videoWithTone(folder("media"), "clip.mp4", 2.0);
    provider = makeProvider();
    useRecordingTools(*provider);
    state = std::make_unique<OpenedFileDialogState>(path, provider.get());
    load(*state);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can use
    // state->inputVideo without checking it.
    ASSERT_EQ(state->fileType, FileType::video);
  }

  QString path;
  // Members are destroyed in reverse order, so the state goes before the provider whose raw
  // pointer it was given. Keep this one declared above state.
  std::unique_ptr<TaskProvider> provider;
  std::unique_ptr<OpenedFileDialogState> state;
};

// All seven tools are started from one loaded state, and each must find 500 ms to 1500 ms in the
// options it reads itself.
TEST_F(StartedVideo, EveryVideoToolGetsTheRangeInItsOwnRecordAndItsOrigin) {
  state->setTrim(500ms, 1500ms);
  const auto& rows = OpenedFileDialogState::toolRowsOf(FileType::video);
  for (const auto& row : rows) state->start(row.from, nullptr);
  // start returns before its queueing is recorded, so the calls are awaited before they are
  // indexed.
  ASSERT_TRUE(waitForCalls(rows.size()));
  // Call i is matched with row i, which also requires that the queueings keep the order of the
  // starts.
  for (size_t i = 0; i < rows.size(); ++i) {
    const QueueCall& call = (*calls)[i];
    EXPECT_EQ(call.from, rows[i].from) << rows[i].title.toStdString();
    ASSERT_EQ(call.videos.size(), 1u);
    const InputVideo& v = call.videos.front();
    EXPECT_EQ(v.path, path);
    EXPECT_EQ(v.id, state->inputVideo->id);  // the dialog's own record, not a page's
    // Each tool has its own options with their own start and end, so the origin of the call
    // decides which pair is read. Reading a fixed pair would miss a range written into the wrong
    // tool's options.
    std::pair<std::optional<Duration>, std::optional<Duration>> range;
    switch (call.from) {
      case TaskFrom::videoCompressor:
        range = {v.compressorOptions.start, v.compressorOptions.end};
        break;
      case TaskFrom::videoConverter:
        range = {v.converterOptions.start, v.converterOptions.end};
        break;
      case TaskFrom::videoResizer:
        range = {v.videoReSizerOptions.start, v.videoReSizerOptions.end};
        break;
      case TaskFrom::videoFlipRotate:
        range = {v.videoFlipRotateOptions.start, v.videoFlipRotateOptions.end};
        break;
      case TaskFrom::videoChangeSpeed:
        range = {v.changeSpeedOptions.start, v.changeSpeedOptions.end};
        break;
      case TaskFrom::gifMaker:
        range = {v.gifMakerOptions.start, v.gifMakerOptions.end};
        break;
      case TaskFrom::audioExtractor:
        range = {v.audioExtractorOptions.start, v.audioExtractorOptions.end};
        break;
      // A video tool added to the rows needs its own case above, or it ends here and its empty
      // range fails the checks below too.
      default:
        ADD_FAILURE() << "unexpected origin";
    }
    EXPECT_EQ(range.first, Duration(500ms)) << rows[i].title.toStdString();
    EXPECT_EQ(range.second, Duration(1500ms)) << rows[i].title.toStdString();
  }
  // The first Start wrote only the compressor's record.
  EXPECT_FALSE((*calls)[0].videos.front().converterOptions.start.has_value());
  // Nothing went into any tool page's list.
  EXPECT_TRUE(provider->inputVideos.empty() || provider->inputVideos.begin()->second.isEmpty());
}

TEST_F(StartedVideo, AClearedRangeIsNotQueuedAgain) {
  state->setTrim(500ms, 1500ms);
  state->start(TaskFrom::videoCompressor, nullptr);
  // The first call must be recorded before the range is cleared, so that it surely ran with the
  // range still set.
  ASSERT_TRUE(waitForCalls(1));
  state->clearTrim();
  EXPECT_FALSE(state->hasTrim());
  // This is the case that matters: the first Start left 500 ms in the compressor options, so the
  // second has to write the empty range over it, not just skip the writing.
  state->start(TaskFrom::videoCompressor, nullptr);
  state->start(TaskFrom::videoConverter, nullptr);
  ASSERT_TRUE(waitForCalls(3));
  // The queued record is a snapshot: clearing the range and starting again left the first call's
  // 500 ms as it was.
  EXPECT_EQ((*calls)[0].videos.front().compressorOptions.start, Duration(500ms));
  // What the dialog shows is what runs: no range, no trim.
  EXPECT_FALSE((*calls)[1].videos.front().compressorOptions.start.has_value());
  EXPECT_FALSE((*calls)[1].videos.front().compressorOptions.end.has_value());
  EXPECT_FALSE((*calls)[2].videos.front().converterOptions.start.has_value());
}

TEST_F(StartedVideo, EachStartQueuesAgainWithTheOptionsSetForTheFile) {
  // Set on the dialog's own record after loading. Start may touch the range in these options but
  // must keep the rest of them.
  state->inputVideo->converterOptions.formatConvertTo = QStringLiteral("mkv");
  state->start(TaskFrom::videoConverter, nullptr);
  // The same tool on the same file is queued a second time; equal starts are not merged into one.
  state->start(TaskFrom::videoConverter, nullptr);
  ASSERT_TRUE(waitForCalls(2));
  for (const QueueCall& call : *calls) {
    EXPECT_EQ(call.from, TaskFrom::videoConverter);
    EXPECT_EQ(call.videos.front().converterOptions.formatConvertTo, QStringLiteral("mkv"));
  }
  // Each queueing ran behind its own busy card, and nothing went wrong.
  EXPECT_TRUE(waitUntil([&] { return feedback->openCards() == 0; }));
  // Cards are still counted after they close, so two starts give two cards while none is open.
  EXPECT_EQ(feedback->cards().size(), 2u);
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

// One provider serves the three states, so calls keeps growing and the indexes run on: 0 and 1 are
// audio, 2 is the GIF, and 3 to 5 are the photo.
TEST_F(OpenedFileStart, AudioToolsTakeTheRangeAndPictureToolsIgnoreIt) {
  const QString dir = folder("media");
  auto provider = makeProvider();
  useRecordingTools(*provider);

  OpenedFileDialogState audio(fixtures::audioOnly(dir, "song.flac", 2.0), provider.get());
  load(audio);
  ASSERT_EQ(audio.fileType, FileType::audio);
  audio.setTrim(250ms, 750ms);
  audio.start(TaskFrom::audioConverter, nullptr);
  audio.start(TaskFrom::audioWaveformVideo, nullptr);
  ASSERT_TRUE(waitForCalls(2));
  EXPECT_EQ((*calls)[0].from, TaskFrom::audioConverter);
  EXPECT_EQ((*calls)[0].audios.front().converterOptions.start, Duration(250ms));
  EXPECT_EQ((*calls)[0].audios.front().converterOptions.end, Duration(750ms));
  // The first call carries the range in the converter options alone; the waveform options get it
  // with the second start.
  EXPECT_FALSE((*calls)[0].audios.front().audioWaveformOptions.start.has_value());
  EXPECT_EQ((*calls)[1].from, TaskFrom::audioWaveformVideo);
  EXPECT_EQ((*calls)[1].audios.front().audioWaveformOptions.start, Duration(250ms));

  OpenedFileDialogState gif(fixtures::stillImage(dir, "anim.gif", QSize(40, 30)), provider.get());
  load(gif);
  ASSERT_EQ(gif.fileType, FileType::gif);
  gif.setTrim(250ms, 750ms);  // no chip offers it; even so it reaches no picture record
  gif.start(TaskFrom::gifCompressor, nullptr);
  OpenedFileDialogState photo(fixtures::stillImage(dir, "photo.png", QSize(40, 30)), provider.get());
  load(photo);
  for (const auto& row : OpenedFileDialogState::toolRowsOf(FileType::image)) photo.start(row.from, nullptr);
  // The count covers the whole test: two audio calls, one for the GIF and one for each of the
  // three image tools.
  ASSERT_TRUE(waitForCalls(6));
  EXPECT_EQ((*calls)[2].from, TaskFrom::gifCompressor);
  ASSERT_EQ((*calls)[2].images.size(), 1u);
  EXPECT_EQ((*calls)[2].images.front().path, gif.filepath);
  EXPECT_EQ((*calls)[3].from, TaskFrom::imageConverter);
  EXPECT_EQ((*calls)[4].from, TaskFrom::imageCompressor);
  EXPECT_EQ((*calls)[5].from, TaskFrom::imageResizer);
  // The id ties the queued picture to the record in the dialog, which an equal path alone would
  // not prove.
  EXPECT_EQ((*calls)[5].images.front().id, photo.inputImage->id);
}

TEST_F(OpenedFileStart, AFileOfNoKindOrStillLoadingQueuesNothing) {
  auto provider = makeProvider();
  useRecordingTools(*provider);
  OpenedFileDialogState loading(fixtures::videoWithTone(folder("media"), "clip.mp4", 1.0), provider.get());
  // load was not called, so the state is still loading and has neither a kind nor a record to
  // queue.
  loading.start(TaskFrom::videoCompressor, nullptr);
  OpenedFileDialogState none(folder("media") + "/notes.txt", provider.get());
  load(none);
  // Loading has ended here, but without a kind, so start has no record to hand over even for a
  // tool that exists.
  none.start(TaskFrom::imageConverter, nullptr);
  test_support::settle(provider->worker());  // a queueing would have come by now
  EXPECT_TRUE(calls->empty());
}

}  // namespace
