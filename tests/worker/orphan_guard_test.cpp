// What a program started by the worker starts in turn ends with the program when the program is
// killed (SIGKILL) with no chance to end it: a real child tree under a real kill.

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/stand_in.h"
#include "utils/task_helper/task_helper_session.h"

// The program's own child ignores the hang-up and the stop request, as a delegate busy with its
// work may; the kernel ends only the program itself with the stand-in.
TEST(OrphanGuardTest, WhatAProgramStartedEndsWhenTheStandInIsKilled) {
  if (test_support::isStandIn()) {
    const QString script = QStringLiteral(
        "trap '' HUP TERM; sleep 600 & echo $$ > '%1.tmp'; echo $! >> '%1.tmp'; mv '%1.tmp' '%1'; wait")
                               .arg(test_support::pidsFile());
    TaskHelperSessionPtr session = TaskHelperSession::create("/bin/sh", {"-c", script}, nullptr, nullptr);
    QCoro::waitFor(session->start());
    test_support::waitToBeKilled();
    return;
  }
  EXPECT_EQ(test_support::leftRunningByKilledStandIn(2), QList<qint64>()) << "the program and its child still run after the kill";
}
