#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QString>

class QWidget;

// The views an output row appends to its last line: nothing while `pending`; otherwise a
// flexible space and, when the time taken is known, that time in small secondary text.
// The views are made with `context` as their parent.
QList<QWidget*> getTimeAndDate(std::optional<std::chrono::microseconds> timeTook, QWidget* context,
                               bool pending);

// " 01:15" from a second on, " 450 ms" below.
QString timeTookText(std::chrono::microseconds timeTook);
