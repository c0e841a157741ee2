#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "providers/tools/audio/audio_metadata_tasks.h"
#include "screens/audio/audio_converter.h"
#include "screens/audio/audio_merger.h"
#include "screens/audio/audio_metadata.h"
#include "support/await_task.h"
#include "support/read_only_mount.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "widgets/my_page.h"
#include "widgets/page_action_button.h"

namespace {

using audio_test::audioFacts;
using audio_test::AudioTest;
using audio_test::tone;
using audio_test::waitUntil;
using test_support::awaitTask;

QList<OutputFile> history() { return awaitTask(Cache::database().getHistory(0, TaskFrom::all)); }

// Three tones added to the converter page, OGG at 128 kbps and 48 kHz for all, "Convert all":
// three Vorbis files beside their inputs, one of them trimmed, and three history rows.
TEST_F(AudioTest, TheConverterPageTurnsThreeFilesIntoVorbis) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioConverter");
  const QString a = tone(folder("music"), "a.wav", 44100, 2);
  const QString b = tone(folder("music"), "b.mp3", 44100, 1);
  const QString c = tone(folder("music"), "c.flac", 96000, 2);
  awaitTask(provider->addInputAudios({a, b, c}, nullptr));
  {
    PageHost<AudioConverter> host(*provider);
    ASSERT_EQ(host.page->inputs().size(), 3);
    host.page->chooseFormat("ogg");
    auto* tool = provider->tool<AudioConverterTasks>();
    tool->defaults.biterate = "128";
    host.page->chooseSampleRate("48000");
    host.page->inputs()[2]->converterOptions.start = std::chrono::milliseconds(200);
    host.page->inputs()[2]->converterOptions.end = std::chrono::milliseconds(700);
    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 3);
  for (const OutputFile& row : rows) {
    SCOPED_TRACE(row.inputPath.toStdString());
    EXPECT_EQ(row.status, OutputStatus::success);
    ASSERT_TRUE(row.outputPath.has_value());
    EXPECT_TRUE(row.outputPath->endsWith("_(1).ogg"));
    const auto facts = audioFacts(*row.outputPath);
    EXPECT_EQ(facts.codec, "vorbis");
    EXPECT_EQ(facts.sampleRate, 48000);
    EXPECT_NEAR(facts.duration, row.inputPath == c ? 0.5 : 1.0, 0.1);
  }
}

// Three files of different rates and channels merged into FLAC in a new order.
TEST_F(AudioTest, TheMergerPageJoinsThreeFilesInTheListOrder) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioMerger");
  const QString a = tone(folder("music"), "a.wav", 22050, 1, 1.0);
  const QString b = tone(folder("music"), "b.mp3", 44100, 2, 1.0);
  const QString c = tone(folder("music"), "c.ogg", 48000, 2, 0.5);
  awaitTask(provider->addInputAudios({a, b, c}, nullptr));
  {
    PageHost<AudioMerger> host(*provider);
    ASSERT_EQ(host.page->inputs().size(), 3);
    host.page->chooseFormat("flac");
    host.page->reorder(0, 3);  // a to the end
    EXPECT_EQ(host.page->inputs()[2]->path, a);
    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  const OutputFile& row = rows.front();
  EXPECT_EQ(row.status, OutputStatus::success);
  EXPECT_EQ(row.inputPath, b);
  ASSERT_TRUE(row.outputPath.has_value());
  EXPECT_EQ(QFileInfo(*row.outputPath).fileName(), "merged_file_(1).flac");
  ASSERT_TRUE(row.audioMergerOptions.has_value());
  ASSERT_EQ(row.audioMergerOptions->size(), 3u);
  EXPECT_EQ(row.audioMergerOptions->at(2).inputPath, a);
  const auto facts = audioFacts(*row.outputPath);
  EXPECT_EQ(facts.codec, "flac");
  EXPECT_EQ(facts.sampleRate, 48000);  // Auto: the highest input rate
  EXPECT_NEAR(facts.duration, 2.5, 0.1);
}

// One listed file is no merge: the greyed "Start" says so instead of copying it.
TEST_F(AudioTest, TheMergerRefusesASingleFileWithAMessage) {
  auto provider = makeProvider();
  provider->openScreen("audioMerger");
  provider->inputAudios["audioMerger"] = {audio_test::fakeInput(folder("music") + "/only.mp3")};
  PageHost<AudioMerger> host(*provider);
  EXPECT_TRUE(host.page->page()->actionButton()->isDisabledLook());
  QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !feedback->toasts().isEmpty(); }));
  EXPECT_EQ(feedback->toasts(), QStringList({"Add at least two files to merge."}));
  EXPECT_TRUE(provider->outputs.isEmpty());
}

// An MP3 with real tags and other tags the form does not show, retagged from the page: the new
// content replaces the input under its own name, the untouched tags stay, the history row
// names the input and the thumbnail is the new picture.
TEST_F(AudioTest, TheMetadataPageRetagsInPlaceAndKeepsTheOtherTags) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioMetadata");
  const QString dir = folder("music");
  const QString song = tone(dir, "song.mp3", 44100, 2, 1.0,
                            {"-metadata", "title=Real title", "-metadata", "date=2001", "-metadata", "composer=Clara",
                             "-metadata", "disc=1/2", "-metadata", "lyricist=Lee"});
  const QString cover = audio_test::picture(dir, "new_cover.png");
  awaitTask(provider->addInputAudios({song}, nullptr));
  {
    PageHost<AudioMetadata> host(*provider);
    ASSERT_EQ(host.page->inputs().size(), 1);
    const auto input = host.page->inputs().front();
    EXPECT_EQ(input->audioMetadataOptions.title, "Real title");
    EXPECT_EQ(input->audioMetadataOptions.year, "2001");
    EXPECT_EQ(input->audioMetadataOptions.tcm, "Clara");
    EXPECT_EQ(input->audioMetadataOptions.tpaDiskNo, "1");
    input->audioMetadataOptions.artist = "Ada";
    input->audioMetadataOptions.artworkPath = cover;
    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
  EXPECT_EQ(QDir(dir).entryList({"*.mp3"}, QDir::Files), QStringList({"song.mp3"}));
  const auto facts = audioFacts(song);
  EXPECT_EQ(facts.tags.value("title"), "Real title");
  EXPECT_EQ(facts.tags.value("artist"), "Ada");
  EXPECT_EQ(facts.tags.value("date"), "2001");
  EXPECT_EQ(facts.tags.value("composer"), "Clara");
  EXPECT_EQ(facts.tags.value("disc"), "1/2");
  EXPECT_EQ(facts.tags.value("lyricist"), "Lee");
  EXPECT_TRUE(facts.attachedPicture);
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().outputPath, song);
  ASSERT_TRUE(rows.front().thumbnailPath.has_value());
  EXPECT_TRUE(QFileInfo::exists(*rows.front().thumbnailPath));
}

// The input is a read-only bind mount: ffmpeg reads it and writes the new file beside it, but
// nobody (root included) can rename over it. The failure is shown, the input stays as it was,
// and the history row names the file that holds the new tags.
TEST_F(AudioTest, AFailedReplaceIsShownAndTheHistoryPointsAtTheNewFile) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioMetadata");
  const QString dir = folder("music");
  const QString song = tone(dir, "locked.mp3", 44100, 2, 1.0, {"-metadata", "title=Old"});
  test_support::ReadOnlyMount locked(song);
  ASSERT_TRUE(locked.active()) << "a read-only bind mount needs root: " << locked.error().toStdString();
  awaitTask(provider->addInputAudios({song}, nullptr));
  auto input = provider->inputAudios["audioMetadata"].front();
  input->audioMetadataOptions.title = "New";
  ASSERT_TRUE(queue(*provider, {input}, TaskFrom::audioMetadata));
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  ASSERT_EQ(feedback->toasts().size(), 1);
  EXPECT_EQ(feedback->toasts().front(), "locked.mp3 could not be replaced; the new tags are in locked_(1).mp3");
  EXPECT_EQ(audioFacts(song).tags.value("title"), "Old");
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  ASSERT_TRUE(rows.front().outputPath.has_value());
  EXPECT_EQ(QFileInfo(*rows.front().outputPath).fileName(), "locked_(1).mp3");
  EXPECT_EQ(audioFacts(*rows.front().outputPath).tags.value("title"), "New");
}

}  // namespace
