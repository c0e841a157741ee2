#pragma once

#include <QList>
#include <QString>

// What a test's child processes cost and whether any is left.
namespace test_support {

// The largest peak memory, in kilobytes, of any child process of the tests (or a process it
// started and waited for) that has ended and been waited for.
long childrenPeakKilobytes();
// The processes, not ended, whose command line names `text` (the tests' own process aside).
QList<qint64> processesNaming(const QString& text);

}  // namespace test_support
