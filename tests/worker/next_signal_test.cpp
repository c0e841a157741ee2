#include <QMetaObject>
#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/wait.h"
#include "utils/next_signal.h"

namespace {

struct Renames {
  int resumed = 0;
  QString name;
};

QCoro::Task<void> awaitOneRename(QObject* object, Renames* seen) {
  auto renamed = nextSignal(object, &QObject::objectNameChanged);
  seen->name = co_await std::move(renamed);
  ++seen->resumed;
}

// Served after every call queued before it: the event loop keeps the posting order.
void serveQueuedCalls(QObject* object) {
  bool served = false;
  QMetaObject::invokeMethod(
      object, [&served] { served = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(test_support::waitUntil([&served] { return served; }));
}

}  // namespace

// The worker's loop waits for a signal that several finishing tasks emit: two emissions before
// the waiter runs must resume it once, not a second time after its await has ended.
TEST(NextSignalTest, ASignalEmittedTwiceBeforeItsWaiterRunsResumesItOnceWithTheFirstValue) {
  QObject object;
  Renames seen;
  QCoro::Task<void> waiting = awaitOneRename(&object, &seen);
  object.setObjectName(QStringLiteral("first"));
  object.setObjectName(QStringLiteral("second"));
  EXPECT_EQ(seen.resumed, 0);  // resumed from the event loop, never inside the emission
  serveQueuedCalls(&object);
  EXPECT_EQ(seen.resumed, 1);
  EXPECT_EQ(seen.name, QStringLiteral("first"));
  EXPECT_TRUE(waiting.isReady());
}
