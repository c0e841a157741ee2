#pragma once

#include <QString>

// A file name that outside input (a stored project) may carry into an output path: not empty,
// no folder separator, no "..", no control characters.
bool isPlainFileName(const QString& name);
