/*
 * Checks how dropped or picked paths become the list of files handed to a callback. The listing
 * tests build a small tree on disk and await the coroutines through `run`, which turns a thrown
 * error into an empty result and a message. One test holds the listing back with a hook to show
 * that it leaves the calling thread free, and the widget tests send drag, drop and mouse events.
 * The hook and the replaced file picker outlast the call that sets them, so the tests clear them
 * afterwards.
 */
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "pages/pages_test_support.h"
#include "widgets/dropped_items.h"
#include "widgets/file_picker.h"
#include "widgets/video_file_dropper.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

using namespace pages_test;

// root/
//   a.mp4, .hidden.mp4, sub/b.mp4, sub/deeper/c.mp4, sub/empty/,
//   file-link -> a.mp4, folder-link -> ../outside, pipe (a FIFO)
// outside/x.mp4
class FolderTree {
 public:
  FolderTree() {
    QDir dir(_tmp.path());
    dir.mkpath("root/sub/deeper");
    dir.mkpath("root/sub/empty");
    dir.mkpath("outside");
    touch("root/a.mp4");
    touch("root/.hidden.mp4");
    touch("root/sub/b.mp4");
    touch("root/sub/deeper/c.mp4");
    touch("outside/x.mp4");
    QFile::link(path("root/a.mp4"), path("root/file-link"));
    // Points outside `root`, so a listing that followed it would show by returning x.mp4.
    QFile::link(path("outside"), path("root/folder-link"));
    ::mkfifo(path("root/pipe").toLocal8Bit().constData(), 0600);
  }

  QString path(const QString& relative) const { return _tmp.path() + "/" + relative; }

 private:
  // A separate void function because `ASSERT_TRUE` returns from its caller and cannot be used in a
  // constructor.
  void touch(const QString& relative) {
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }

  // Deletes the tree when the object goes, so a test must keep its FolderTree alive until the
  // listing has ended.
  QTemporaryDir _tmp;
};

// Used where the order inside a folder is not part of what is checked.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Waits for a coroutine from a plain test body. The result stays empty if the task throws, and
// `error`, when given, receives the message.
template <class T>
std::optional<T> run(QCoro::Task<T> task, QString* error = nullptr) {
  std::optional<T> result;
  bool done = false;
  // The closure has a name because a coroutine lambda reaches its captures through the closure
  // object, which must still exist when the coroutine resumes.
  auto runner = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
    try {
      result = co_await std::move(t);
    } catch (const std::exception& e) {
      if (error) *error = QString::fromUtf8(e.what());
    }
    // Placed after the catch so that a task that failed also ends the wait.
    done = true;
  };
  QCoro::Task<void> wrapped = runner(std::move(task));
  waitUntil([&] { return done; });
  return result;
}

}  // namespace

TEST(DropTargets, FolderListingKeepsPlainFilesAtAnyDepthAndFollowsNoLinks) {
  FolderTree tree;
  const auto files = run(getFilesRecursively(tree.path("root")));
  ASSERT_TRUE(files.has_value());
  // The links, the pipe and the empty folder add nothing, and the hidden file counts.
  EXPECT_EQ(sorted(*files), sorted({tree.path("root/a.mp4"), tree.path("root/.hidden.mp4"), tree.path("root/sub/b.mp4"),
                                    tree.path("root/sub/deeper/c.mp4")}));
}

TEST(DropTargets, ListingAFolderThatIsGoneFails) {
  FolderTree tree;
  QString error;
  const auto files = run(getFilesRecursively(tree.path("vanished")), &error);
  EXPECT_FALSE(files.has_value());
  EXPECT_EQ(error, "The folder does not exist.");
  // A path to a plain file gives the same error as a missing one; this direct call returns the
  // error instead of throwing it.
  EXPECT_EQ(dropped_items::listFilesRecursively(tree.path("root/a.mp4")).error, "The folder does not exist.");
}

TEST(DropTargets, DroppedItemsKeepTheirOrderWithFoldersExpandedInPlace) {
  FolderTree tree;
  const auto files = run(handleDroppedItems({tree.path("outside/x.mp4"), tree.path("root/sub"), tree.path("gone.mp4"),
                                             tree.path("root/pipe"), tree.path("root/file-link"),
                                             tree.path("root/folder-link"), tree.path("root/sub/empty"),
                                             tree.path("outside/x.mp4")}));
  ASSERT_TRUE(files.has_value());
  // Eight paths give six files: x.mp4, two from `sub`, the file link, x.mp4 through the folder
  // link, and x.mp4 again. The missing file, the pipe and the empty folder give none.
  ASSERT_EQ(files->size(), 6);
  EXPECT_EQ(files->at(0), tree.path("outside/x.mp4"));
  EXPECT_EQ(sorted(files->mid(1, 2)), sorted({tree.path("root/sub/b.mp4"), tree.path("root/sub/deeper/c.mp4")}));
  EXPECT_EQ(files->at(3), tree.path("root/file-link")) << "a dropped link counts as what it points to";
  // The path keeps the link's name and is not resolved to `outside`.
  EXPECT_EQ(files->at(4), tree.path("root/folder-link/x.mp4"));
  EXPECT_EQ(files->at(5), tree.path("outside/x.mp4")) << "duplicates stay";

  // A folder without files is a success with an empty list, not an error.
  const auto onlyEmpty = run(handleDroppedItems({tree.path("root/sub/empty")}));
  ASSERT_TRUE(onlyEmpty.has_value());
  EXPECT_TRUE(onlyEmpty->isEmpty());
}

TEST(DropTargets, TheWindowKeepsRunningWhileAFolderIsExpanded) {
  FolderTree tree;
  QSemaphore started;
  QSemaphore release;
  Qt::HANDLE listingThread = nullptr;
  // The thread id is written before `started` is released and read only after it is acquired, so
  // the two threads do not race on it.
  dropped_items::setExpansionHookForTesting([&] {
    listingThread = QThread::currentThreadId();
    started.release();
    release.acquire();  // the listing takes as long as the test wants
  });
  bool done = false;
  QThread* resumedOn = nullptr;
  auto runner = [&]() -> QCoro::Task<void> {
    QCoro::Task<QStringList> task = handleDroppedItems({tree.path("root")});
    co_await std::move(task);
    resumedOn = QThread::currentThread();
    done = true;
  };
  QCoro::Task<void> wrapped = runner();
  ASSERT_TRUE(started.tryAcquire(1, 5000));
  // The timer can fire only if events are handled, and the listing cannot finish meanwhile because
  // `release` is still held.
  bool timerFired = false;
  QTimer::singleShot(10, [&] { timerFired = true; });
  EXPECT_TRUE(waitUntil([&] { return timerFired; })) << "the event loop runs during the listing";
  EXPECT_FALSE(done);
  EXPECT_NE(listingThread, QThread::currentThreadId());
  release.release();
  EXPECT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(resumedOn, QThread::currentThread()) << "the result is delivered on the calling thread";
  // The hook refers to this test's locals, so it must not stay set after they are gone.
  dropped_items::setExpansionHookForTesting({});
}

TEST(DropTargets, ADropEventReachesOnDroppedWithTheExpandedList) {
  ensureCache();
  FolderTree tree;
  std::vector<QStringList> dropped;
  auto* child = new QWidget;
  auto* wrapper = new VideoFileDropperWrapper([&](const QStringList& paths) { dropped.push_back(paths); }, child);
  Window window(wrapper, QSize(400, 300));
  EXPECT_EQ(wrapper->outlineColor(), QColor(Qt::transparent));

  QMimeData mime;
  // The root gives four files, the vanished folder none and x.mp4 one, hence five below. A missing
  // path is skipped in a drop, though listing it directly fails.
  mime.setUrls({QUrl::fromLocalFile(tree.path("root")), QUrl::fromLocalFile(tree.path("vanished")),
                QUrl::fromLocalFile(tree.path("outside/x.mp4"))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(child, &enter);  // reaches the wrapper from the child under the pointer
  EXPECT_TRUE(wrapper->isDragging());
  EXPECT_EQ(wrapper->outlineColor(), QColor::fromRgba(0xFF007AFF));
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(wrapper, &leave);
  EXPECT_FALSE(wrapper->isDragging());

  // The leave event ended the first drag, so a new one has to begin before the drop.
  QCoreApplication::sendEvent(child, &enter);
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(child, &drop);
  // The drag state ends with the drop itself, while the expanded list arrives later and has to be
  // waited for.
  EXPECT_FALSE(wrapper->isDragging());
  ASSERT_TRUE(waitUntil([&] { return !dropped.empty(); }));
  ASSERT_EQ(dropped.size(), 1u);
  const QStringList& files = dropped[0];
  ASSERT_EQ(files.size(), 5);
  EXPECT_EQ(sorted(files.mid(0, 4)), sorted({tree.path("root/a.mp4"), tree.path("root/.hidden.mp4"),
                                             tree.path("root/sub/b.mp4"), tree.path("root/sub/deeper/c.mp4")}));
  EXPECT_EQ(files.last(), tree.path("outside/x.mp4"));
}

TEST(DropTargets, PickerPatternsMatchEveryLetterCase) {
  // A letter becomes a pair of both cases and a digit stays as it is, so "3gp" turns into
  // *.3[gG][pP]; the patterns are joined by spaces.
  EXPECT_EQ(caseInsensitivePatterns({"mp4", "3gp"}), "*.[mM][pP]4 *.3[gG][pP]");
  EXPECT_EQ(caseInsensitivePatterns({"gif"}), "*.[gG][iI][fF]");
}

TEST(DropTargets, ClickToPickAreaOpensThePickerAndHandsOverThePaths) {
  ensureCache();
  std::vector<QStringList> picked;
  auto* area = new VideoFileDropper([&](const QStringList& paths) { picked.push_back(paths); },
                                    "Drop or click to add video files ", {"mp4", "mkv"});
  Window window(area, QSize(500, 80));
  EXPECT_FALSE(area->acceptDrops());
  // Sent first so that the colour is checked from a known state, wherever the pointer happens to
  // be.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(area, &leave);
  EXPECT_EQ(area->contentColor(), withOpacity(Fh::darkSet().secondaryText, 0.7));
  hover(area);
  EXPECT_EQ(area->contentColor(), withOpacity(Fh::darkSet().text, 0.7));

  QStringList asked;
  bool busyWhileOpen = false;
  // Stands in for the dialog and answers at once; the busy flag is read inside the call because it
  // is down again once the click returns.
  setFilePickerForTesting([&](const QStringList& extensions) -> std::optional<QStringList> {
    asked = extensions;
    busyWhileOpen = area->isBusy();
    return QStringList{"/v/2.mkv", "/v/1.mp4"};
  });
  QTest::mouseClick(area, Qt::LeftButton);
  // The replacement captures locals by reference, so it is removed as soon as the click is done.
  setFilePickerForTesting({});
  EXPECT_EQ(asked, QStringList({"mp4", "mkv"}));
  EXPECT_TRUE(busyWhileOpen);
  EXPECT_FALSE(area->isBusy());
  ASSERT_EQ(picked.size(), 1u);
  // The paths keep the picker's order: 2.mkv stays ahead of 1.mp4.
  EXPECT_EQ(picked[0], QStringList({"/v/2.mkv", "/v/1.mp4"}));
}
