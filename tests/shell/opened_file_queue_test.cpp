/*
 * Checks how paths handed to the queue turn into offers, shown one after another, and into reports
 * on what could not be opened. The probe plays the part of the screen: it records each offered
 * path and returns an object whose destruction means that the offer was closed. A test adds paths,
 * closes the current offer and waits for the next, because the queue moves on through the event
 * loop.
 */
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "screens/home/opened_file_queue.h"
#include "support/app_folder.h"
#include "support/wait.h"

namespace {

// The queue with an offer that stays open until the test closes it.
struct QueueProbe {
  QStringList offered;
  QStringList reports;
  // Owns the objects that the queue was given as open offers.
  std::vector<std::unique_ptr<QObject>> open;
  // Declared last because its callbacks use the members above; it is thus built after them and
  // destroyed before them.
  OpenedFileQueue queue{[this](const QString& path) -> QObject* {
                          offered << path;
                          open.push_back(std::make_unique<QObject>());
                          return open.back().get();
                        },
                        [this](const QString& message) { reports << message; }};

  void closeOffer() { open.clear(); }
};

}  // namespace

TEST(OpenedFileQueueTest, FoldersStandForTheirMediaFilesAndTheRestIsNamed) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // The names cover an upper-case extension, a folder with a space, a hidden file and files that
  // are not media.
  for (const char* name : {"a.MP4", "song.flac", "notes.txt", "shoot/b.mov", "shoot/day 2/c.tif", "shoot/.hidden.jpg",
                           "shoot/readme.md", "empty/nothing.doc"}) {
    ASSERT_TRUE(test_support::writeFile(root + "/" + name));
  }
  QDir(root).mkpath("bare");
  // The link and the pipe both have a media extension, so the name alone would let them through.
  ASSERT_TRUE(QFile::link(root + "/a.MP4", root + "/shoot/link.mp4"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.mp4").constData(), 0600), 0);

  struct Case {
    const char* name;
    QStringList given;
    QStringList offered;
    QStringList reports;
  };
  const std::vector<Case> cases = {
      {"files in the given order", {root + "/song.flac", root + "/a.MP4"}, {root + "/song.flac", root + "/a.MP4"}, {}},
      {"a folder's media files at any depth, in name order, links left out",
       {root + "/shoot"},
       {root + "/shoot/.hidden.jpg", root + "/shoot/b.mov", root + "/shoot/day 2/c.tif"},
       {}},
      {"what cannot be opened, named together",
       {root + "/notes.txt", root + "/a.MP4", root + "/gone.mp4", root + "/pipe.mp4", root + "/empty", root + "/bare"},
       {root + "/a.MP4"},
       {"3 files couldn't be opened: notes.txt, gone.mp4, pipe.mp4.", "2 folders have no media files: empty, bare."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueueProbe probe;
    for (const QString& path : c.given) probe.queue.add(path);
    // Holds at once for a case without reports, as 0 equals 0.
    ASSERT_TRUE(test_support::waitUntil([&] { return probe.reports.size() == c.reports.size(); }));
    // Each round closes one offer and waits for the count to grow. The "shoot" case expects three
    // offers, so it closes two and leaves the third open; a surplus path would still be waiting
    // and fail the last check.
    while (probe.offered.size() < c.offered.size()) {
      const qsizetype shown = probe.offered.size();
      ASSERT_TRUE(probe.queue.isOffering());
      probe.closeOffer();
      ASSERT_TRUE(test_support::waitUntil([&] { return probe.offered.size() > shown; }));
    }
    EXPECT_EQ(probe.offered, c.offered);
    EXPECT_EQ(probe.reports, c.reports);
    EXPECT_TRUE(probe.queue.waiting().isEmpty());
  }
}

TEST(OpenedFileQueueTest, OneOfferAtATimeTheNextWhenItCloses) {
  QTemporaryDir dir;
  QStringList files;
  for (const char* name : {"1.mp4", "2.mkv", "3.png"}) {
    files << dir.path() + "/" + name;
    ASSERT_TRUE(test_support::writeFile(files.last()));
  }
  QueueProbe probe;
  for (const QString& file : files) probe.queue.add(file);
  // No events have been handled yet, so the first offer must come from within add() itself.
  EXPECT_EQ(probe.offered, QStringList{files[0]});
  EXPECT_EQ(probe.queue.waiting(), files.mid(1));
  // Gives the queue a chance to offer the second file too early.
  QCoreApplication::processEvents();
  EXPECT_EQ(probe.offered.size(), 1) << "the second waits while the first is open";
  probe.closeOffer();
  ASSERT_TRUE(test_support::waitUntil([&] { return probe.offered.size() == 2; }));
  EXPECT_EQ(probe.offered.last(), files[1]);

  // An offer that shows nothing lets the next follow at once.
  QStringList plain;
  OpenedFileQueue instant(
      [&](const QString& path) -> QObject* {
        plain << path;
        return nullptr;
      },
      {});
  for (const QString& file : files) instant.add(file);
  // No events are handled here either: with null returned each time, all three files are offered
  // before the last add() returns.
  EXPECT_EQ(plain, files);
}
