// The note of each output (OutputJournal) lasts as long as its output may need the next start: a
// cancel keeps it until the killed program is gone, a history row that cannot be written keeps it
// until the row is written (in this run once there is room, or by the next start), and the start
// settles every note it can read whatever the others hold.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <signal.h>

#include "providers/task_provider.h"
#include "state/fake_tool_provider.h"
#include "state/state_test_support.h"
#include "support/journal_entries.h"
#include "support/media_fixtures.h"
#include "support/private_mounts.h"
#include "utils/cache/cache.h"
#include "utils/output_path.h"
#include "utils/task_helper/task_helper_session.h"
#include "worker/output_journal.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

class OutputNotesTest : public StateTest {
 protected:
  void TearDown() override {
    provider.reset();
    StateTest::TearDown();
  }

  // A video input in the scratch folder and the output name its converter task will get.
  std::shared_ptr<InputVideo> video(const QString& name, QString* output) {
    auto input = std::make_shared<InputVideo>(MediaInformation(), scratch() + "/" + name);
    *output = awaitTask(getOutputPath(input->path, "Same as input", {.selectedFormat = "mp4"}));
    releaseOutputPath(*output);
    return input;
  }
  std::shared_ptr<OutputFile> queue(const std::shared_ptr<InputVideo>& input) {
    const int before = static_cast<int>(provider->outputs.size());
    provider->addToQueue(InputVideoList{input}, nullptr, TaskFrom::videoConverter);
    EXPECT_TRUE(waitUntil([&] { return provider->outputs.size() > before; }));
    return provider->outputs.values().constLast();
  }
  QStringList notes() const { return QDir(journal.folder()).entryList(QDir::Files, QDir::Name); }
  QStringList notesOf(const QString& id) const {
    return notes().filter(QRegularExpression("^" + QRegularExpression::escape(id) + "\\."));
  }
  bool inHistory(const QString& id) {
    for (const OutputFile& row : history()) {
      if (row.id == id) return true;
    }
    return false;
  }

  // The data folder as a small file system of its own (`bytes`), its database made while there
  // is room, and ffmpeg a fake behind a gate. Returns false where the mount failed.
  bool onASmallDataFolder(qint64 bytes, fake_tools::GatedTool* gated) {
    Cache::resetForTesting();
    const QString data = Cache::dataFolder();
    if (!test_support::mountSmallDisk(data, bytes)) return false;
    awaitTask(Cache::init());
    putSetting("sendData", false);
    EXPECT_TRUE(history().isEmpty());
    const fake_tools::FakeTool fake = fake_tools::writeFakeTool(folder("fake"), "ffmpeg");
    *gated = fake_tools::writeGatedTool(folder("bin"), "ffmpeg", fake.path);
    QFile::link("/usr/bin/ffprobe", folder("bin") + "/ffprobe");
    putSetting("useLocalFfmpeg", gated->path);
    return true;
  }

  const OutputJournal journal = TaskProviderBase::outputJournal();
  std::unique_ptr<FakeToolProvider> provider;
};

}  // namespace

// The worker answers a cancel at once, while the program it asked to end may still write (this
// one ignores the request). Until it is gone, a crash must leave the next start a note of the
// half-written output; once it is gone, the output and the notes are. The grace is held open so
// that a slow machine cannot kill the program before the crash is staged; the test kills it.
TEST_F(OutputNotesTest, ACancelAsTheTaskStartsKeepsTheNoteUntilTheKilledProgramIsGone) {
  TaskHelperSession::setStopGrace(std::chrono::minutes(10));
  const auto restoreGrace = qScopeGuard([] { TaskHelperSession::setStopGrace(TaskHelperSession::kStopGrace); });
  useFakeFfmpeg();
  provider = std::make_unique<FakeToolProvider>(feedback);
  QString output;
  const auto input = video("clip.mp4", &output);
  const QString pids = scratch() + "/stubborn.pids";
  provider->fakeArgs = {"fake:write", output, "fake:stubborn", pids};
  const std::shared_ptr<OutputFile> task = queue(input);
  ASSERT_EQ(task->outputPath, output);
  ASSERT_TRUE(waitUntil([&] { return QFileInfo(pids).size() > 0; })) << "the program started";
  QFile pidFile(pids);
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const QList<QByteArray> pidWords = pidFile.readAll().simplified().split(' ');
  ASSERT_EQ(pidWords.size(), 2);
  const qint64 program = pidWords[0].toLongLong();
  const qint64 child = pidWords[1].toLongLong();

  awaitTask(provider->cancelTaskFromQueue(*task));
  EXPECT_EQ(task->status, OutputStatus::cancelled);
  ASSERT_TRUE(fake_tools::processRuns(program)) << "still writing";
  ASSERT_TRUE(QFile::exists(output));
  // What a crash now would leave: the journal as the next start finds it.
  const QString copy = folder("next-start");
  const OutputJournal left(copy);
  QDir().mkpath(left.folder());
  for (const QString& name : notes()) QFile::copy(QDir(journal.folder()).filePath(name), QDir(left.folder()).filePath(name));
  journal_entries::endWriters(left.folder());
  const QList<OutputJournal::Leftover> leftovers = left.leftovers();
  ASSERT_EQ(leftovers.size(), 1) << "the half-written output is noted";
  ASSERT_TRUE(leftovers[0].run.has_value());
  EXPECT_EQ(leftovers[0].run->outputPath, output);
  EXPECT_FALSE(leftovers[0].run->finished);

  // Killed, as the grace would: the output is deleted and its notes go.
  ::kill(static_cast<pid_t>(program), SIGKILL);
  ASSERT_TRUE(waitUntil(
      [&] { return !fake_tools::processRuns(program) && notes().isEmpty() && !QFile::exists(output); }));
  EXPECT_FALSE(fake_tools::processRuns(child)) << "what it started goes with it";
}

// A full disk refuses a finished output's history row: the output keeps its note, its row is
// written once there is room again, and one still missing when the run ends is written by the
// next start. The data folder is a small file system of its own, filled while the task runs.
TEST_F(OutputNotesTest, ARowThatCannotBeWrittenKeepsItsNoteUntilItIsWrittenNowOrAtTheNextStart) {
  if (!test_support::inPrivateMounts()) {
    test_support::runCurrentTestInPrivateMounts();
    return;
  }
  // The fake behind a gate: the disk is filled once the task's notes are written.
  fake_tools::GatedTool gated;
  ASSERT_TRUE(onASmallDataFolder(2 * 1024 * 1024, &gated));
  const QString data = Cache::dataFolder();
  const QString filler = data + "/filler";
  const auto finishOnAFullDisk = [&](const QString& name) {
    QString output;
    const auto input = video(name, &output);
    provider->fakeArgs = {"fake:write", output};
    QFile::remove(gated.gatePath);
    const std::shared_ptr<OutputFile> task = queue(input);
    EXPECT_TRUE(waitUntil([&] { return notesOf(task->id).size() == 2; })) << "record and run noted";
    EXPECT_TRUE(test_support::fillDisk(filler));
    const int toasts = static_cast<int>(feedback->toasts().size());
    gated.open();
    EXPECT_TRUE(waitUntil([&] { return feedback->toasts().size() > toasts; }));
    EXPECT_EQ(feedback->toasts().constLast(), QFileInfo(output).fileName() + " is done, but the history could not be saved");
    EXPECT_EQ(task->status, OutputStatus::success);
    return task->id;
  };

  provider = std::make_unique<FakeToolProvider>(feedback);
  const QString now = finishOnAFullDisk("now.mp4");
  EXPECT_EQ(notesOf(now), QStringList({now + ".record", now + ".run"})) << "kept for a later try";
  EXPECT_FALSE(inHistory(now));
  ASSERT_TRUE(QFile::remove(filler));
  ASSERT_TRUE(waitUntil([&] { return inHistory(now) && notesOf(now).isEmpty(); })) << "written once there is room";

  const QString later = finishOnAFullDisk("later.mp4");
  provider.reset();  // the run ends before there is room
  EXPECT_EQ(notesOf(later), QStringList({later + ".record", later + ".run"}));
  ASSERT_TRUE(QFile::remove(filler));
  journal_entries::endWriters(journal.folder());
  provider = std::make_unique<FakeToolProvider>(feedback);
  ASSERT_TRUE(waitUntil([&] { return inHistory(later) && notes().isEmpty(); })) << "written by the next start";
  EXPECT_EQ(history().size(), 2);
}

// How a run on a full data folder ends before there is room again.
enum class FullRunEnd { quit, kill };

class FullDataFolderTest : public OutputNotesTest, public ::testing::WithParamInterface<FullRunEnd> {};

// A note that cannot be written whole is never put in place, and its task fails before its program
// starts (an output the next start could not settle is never made); a task noted while there was
// room finishes, and the start after the run (a quit or a kill, then room) writes its row. The data
// folder is a small file system of its own, filled between the two.
TEST_P(FullDataFolderTest, ATaskWhoseNoteCannotBeWrittenNeverStartsAndEveryWholeNoteGetsItsRow) {
  if (!test_support::inPrivateMounts()) {
    test_support::runCurrentTestInPrivateMounts();
    return;
  }
  fake_tools::GatedTool gated;
  ASSERT_TRUE(onASmallDataFolder(3 * 1024 * 1024, &gated));
  const QString data = Cache::dataFolder();
  provider = std::make_unique<FakeToolProvider>(feedback);
  const auto queueWriting = [&](const QString& name, QString* output) {
    const auto input = video(name, output);
    provider->fakeArgs = {"fake:write", *output};
    return queue(input);
  };

  QString noted;
  const std::shared_ptr<OutputFile> first = queueWriting("noted.mp4", &noted);
  ASSERT_TRUE(waitUntil([&] { return notesOf(first->id).size() == 2; })) << "record and run noted";
  const QString filler = data + "/filler";
  ASSERT_TRUE(test_support::fillDisk(filler));
  OutputJournal::Run probe;
  probe.outputPath = scratch() + "/probe.mp4";
  EXPECT_EQ(journal.writeRun("probe", probe), ENOSPC);
  EXPECT_TRUE(notesOf("probe").isEmpty()) << "nothing of it is put in place";
  QList<std::pair<std::shared_ptr<OutputFile>, QString>> refused;
  for (const QString& name : {QStringLiteral("full1.mp4"), QStringLiteral("full2.mp4")}) {
    QString output;
    const std::shared_ptr<OutputFile> task = queueWriting(name, &output);
    refused.append({task, output});
  }
  gated.open();
  ASSERT_TRUE(waitUntil([&] {
    if (first->status != OutputStatus::success) return false;
    for (const auto& [task, output] : refused) {
      if (task->status != OutputStatus::failed) return false;
    }
    return true;
  }));
  for (const auto& [task, output] : refused) {
    ASSERT_TRUE(task->failReason.has_value());
    EXPECT_TRUE(task->failReason->startsWith("Tervik's data folder is full: ")) << task->failReason->toStdString();
    EXPECT_TRUE(task->failReason->contains("No space left on device")) << task->failReason->toStdString();
    EXPECT_FALSE(QFile::exists(output)) << "its program never started";
    EXPECT_TRUE(notesOf(task->id).isEmpty());
  }
  EXPECT_EQ(notesOf(first->id), QStringList({first->id + ".record", first->id + ".run"}));
  for (const QFileInfo& note : QDir(journal.folder()).entryInfoList(QDir::Files)) {
    EXPECT_GT(note.size(), 0) << "no empty note: " << note.fileName().toStdString();
  }

  // What the run leaves: a kill leaves the notes as they are now, a quit what its end makes of them.
  const QString left = folder("left");
  for (const QString& name : notes()) QFile::copy(QDir(journal.folder()).filePath(name), QDir(left).filePath(name));
  provider.reset();
  ASSERT_TRUE(QFile::remove(filler));
  if (GetParam() == FullRunEnd::kill) {
    for (const QString& name : notes()) QFile::remove(QDir(journal.folder()).filePath(name));
    for (const QString& name : QDir(left).entryList(QDir::Files)) {
      ASSERT_TRUE(QFile::copy(QDir(left).filePath(name), QDir(journal.folder()).filePath(name)));
    }
  }
  journal_entries::endWriters(journal.folder());
  provider = std::make_unique<FakeToolProvider>(feedback);
  ASSERT_TRUE(waitUntil([&] { return inHistory(first->id) && notes().isEmpty(); })) << notes().join(' ').toStdString();
  EXPECT_EQ(history().size(), 1);
  EXPECT_TRUE(QFile::exists(noted));
}

INSTANTIATE_TEST_SUITE_P(QuitOrKill, FullDataFolderTest, ::testing::Values(FullRunEnd::quit, FullRunEnd::kill),
                         [](const ::testing::TestParamInfo<FullRunEnd>& info) {
                           return std::string(info.param == FullRunEnd::quit ? "Quit" : "Kill");
                         });

// The start settles each note on its own: one it cannot read (whose writer is not even text) is
// removed and keeps no other from being settled; a finished output is judged by bounded figures
// (a note that expects more than any length is no success), and an empty one is no output.
TEST_F(OutputNotesTest, TheStartSettlesEveryNoteItCanReadAndJudgesEachOutputSoundly) {
  useRealTools();
  putSetting("sendData", false);
  const QString media = folder("media");
  QDir().mkpath(journal.folder());
  QFile odd(QDir(journal.folder()).filePath("odd.run"));
  ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
  odd.write(R"({"writer":5,"content":{"outputPath":"/x.mp4","existedBefore":false,"finished":false,)"
            R"("isImage":false,"needsVideo":false,"expectedMs":0,"timeMs":0}})");
  odd.close();

  const QString half = QDir(media).filePath("half_(1).mp4");
  writeFile(half, "part of a video");
  OutputJournal::Run writing;
  writing.outputPath = half;
  EXPECT_EQ(journal.writeRecord("half", record(TaskFrom::videoConverter, "/in.mp4", half)->toJson()), 0);
  EXPECT_EQ(journal.writeRun("half", writing), 0);

  const auto finished = [](const QString& output, std::int64_t expectedMs, bool isImage) {
    OutputJournal::Run run;
    run.outputPath = output;
    run.finished = true;
    run.isImage = isImage;
    run.expectedMs = expectedMs;
    run.timeMs = 10;
    return run;
  };
  const QString clip = fixtures::videoWithTone(media, "clip_(1).mp4", 1.0);
  const auto endless = record(TaskFrom::videoConverter, "/in.mp4", clip);
  EXPECT_EQ(journal.writeRecord(endless->id, endless->toJson()), 0);
  EXPECT_EQ(
      journal.writeRun(endless->id, finished(clip, std::numeric_limits<std::int64_t>::max() / 1000 + 1000, false)), 0);
  const QString emptyClip = QDir(media).filePath("empty_(1).mp4");
  writeFile(emptyClip, "");
  const auto empty = record(TaskFrom::videoConverter, "/in.mp4", emptyClip);
  EXPECT_EQ(journal.writeRecord(empty->id, empty->toJson()), 0);
  EXPECT_EQ(journal.writeRun(empty->id, finished(emptyClip, 1000, false)), 0);
  const QString emptyPicture = QDir(media).filePath("empty_(1).png");
  writeFile(emptyPicture, "");
  const auto picture = record(TaskFrom::imageConverter, "/in.jpg", emptyPicture);
  EXPECT_EQ(journal.writeRecord(picture->id, picture->toJson()), 0);
  EXPECT_EQ(journal.writeRun(picture->id, finished(emptyPicture, 0, true)), 0);
  journal_entries::endWriters(journal.folder());

  provider = std::make_unique<FakeToolProvider>(feedback);
  ASSERT_TRUE(waitUntil([&] { return notes().isEmpty(); })) << notes().join(' ').toStdString();
  EXPECT_FALSE(QFile::exists(half)) << "the half-written output is removed";
  EXPECT_TRUE(history().isEmpty()) << "no output here is a success";
  EXPECT_TRUE(QFile::exists(clip)) << "a short output stays, as a failed task's does";
  EXPECT_FALSE(QFile::exists(emptyClip));
  EXPECT_FALSE(QFile::exists(emptyPicture));
}
