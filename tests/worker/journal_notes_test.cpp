// How the output journal's notes read when a reader meets them at a bad moment: in the middle of
// their writer's rewrite, torn by a power cut, or written by something else altogether.

#include <atomic>
#include <optional>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/app_folder.h"
#include "support/journal_entries.h"
#include "worker/output_journal.h"

namespace {

QByteArray noteBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two finished forms of one run whose figures differ in their last digits, as a rewrite in place
// leaves them byte for byte: `first` as first written, `second` written over it.
struct RewrittenNote {
  OutputJournal::Run first;
  OutputJournal::Run second;
  QByteArray firstBytes;
  QByteArray secondBytes;
};

RewrittenNote rewrite(const OutputJournal& journal, const QString& id, const QString& output) {
  RewrittenNote note;
  note.first.outputPath = output;
  note.first.finished = true;
  note.first.expectedMs = 12345;
  note.first.timeMs = 67890;
  note.second = note.first;
  note.second.expectedMs = 10;
  note.second.timeMs = 20;
  const QString path = QDir(journal.folder()).filePath(id + ".run");
  EXPECT_EQ(journal.writeRun(id, note.first), 0);
  note.firstBytes = noteBytes(path);
  EXPECT_EQ(journal.writeRun(id, note.second), 0);
  note.secondBytes = noteBytes(path);
  return note;
}

std::optional<OutputJournal::Run> runOf(const OutputJournal& journal, const QString& id) {
  for (const OutputJournal::Leftover& leftover : journal.leftovers()) {
    if (leftover.id == id) return leftover.run;
  }
  return std::nullopt;
}

}  // namespace

// A note rewritten in place and cut short anywhere reads as its old form, its new form or none:
// never as a third note with figures from neither.
TEST(JournalNoteReading, ATornNoteReadsAsOneOfItsWholeFormsOrNone) {
  QTemporaryDir dir;
  const OutputJournal journal(dir.path());
  const RewrittenNote note = rewrite(journal, "torn", dir.filePath("out.mp4"));
  ASSERT_EQ(note.firstBytes.size(), note.secondBytes.size()) << "rewritten where it stands";
  const QString path = QDir(journal.folder()).filePath("torn.run");
  int whole = 0;
  for (qsizetype cut = 0; cut <= note.secondBytes.size(); ++cut) {
    ASSERT_TRUE(test_support::writeFile(path, note.secondBytes.left(cut) + note.firstBytes.mid(cut)));
    journal_entries::endWriters(journal.folder());
    const std::optional<OutputJournal::Run> read = runOf(journal, "torn");
    SCOPED_TRACE(cut);
    if (!read) continue;
    ++whole;
    EXPECT_TRUE(*read == note.first || *read == note.second)
        << "a third note: expected " << read->expectedMs << " ms, took " << read->timeMs << " ms";
  }
  EXPECT_GT(whole, 0) << "the untorn forms read";
}

// A second reader (another start, a test) that meets a live writer's note half-rewritten leaves it
// alone: the note is its writer's, and reads again once the writer is done.
TEST(JournalNoteReading, ALiveWritersNoteIsNeverRemovedWhateverStateItIsReadIn) {
  QTemporaryDir dir;
  const OutputJournal journal(dir.path());
  const RewrittenNote note = rewrite(journal, "busy", dir.filePath("out.mp4"));
  const QString path = QDir(journal.folder()).filePath("busy.run");
  for (qsizetype cut = 0; cut <= note.secondBytes.size(); cut += 7) {
    SCOPED_TRACE(cut);
    const QByteArray halfway = note.secondBytes.left(cut) + note.firstBytes.mid(cut);
    ASSERT_TRUE(test_support::writeFile(path, halfway));
    EXPECT_TRUE(journal.leftovers().isEmpty()) << "a live writer's note is not a leftover";
    EXPECT_EQ(noteBytes(path), halfway);
  }

  // The real thing: a writer makes, rewrites and drops notes while another thread reads them.
  std::atomic<bool> done = false;
  std::atomic<int> lost = 0;
  std::thread writer([&] {
    OutputJournal::Run run;
    run.outputPath = dir.filePath("other.mp4");
    for (int i = 0; i < 3000; ++i) {
      EXPECT_EQ(journal.writeRun("other", run), 0);
      if (!QFile::exists(QDir(journal.folder()).filePath("other.run"))) ++lost;
      journal.dropRun("other");
    }
    done = true;
  });
  while (!done) journal.leftovers();
  writer.join();
  EXPECT_EQ(lost, 0) << "notes removed under their writer";
}

// A note that is no note of this journal (its writer is not text, or it was never one) is removed
// and keeps no other entry from being read.
TEST(JournalNoteReading, ANoteOfNoKnownWriterIsRemovedAndTheOthersRead) {
  QTemporaryDir dir;
  const OutputJournal journal(dir.path());
  OutputJournal::Run run;
  run.outputPath = dir.filePath("out.mp4");
  EXPECT_EQ(journal.writeRun("good", run), 0);
  journal_entries::endWriters(journal.folder());
  const QString odd = QDir(journal.folder()).filePath("odd.run");
  test_support::writeFile(odd, R"({"writer":5,"content":{"outputPath":"/x.mp4","existedBefore":false,"finished":false,)"
                               R"("isImage":false,"needsVideo":false,"expectedMs":0,"timeMs":0}})");
  QList<OutputJournal::Leftover> read;
  ASSERT_NO_THROW(read = journal.leftovers());
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read[0].id, "good");
  EXPECT_FALSE(QFile::exists(odd));
}
