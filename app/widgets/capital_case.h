#pragma once

#include <QString>

// The platform's capital case of a label: words split at every run of characters other than
// letters, digits and apostrophes (the run dropped), between a lower-case letter or digit and a
// following upper-case letter, and before the last of several upper-case letters that begins a
// lower-case run; each word lower-cased with its first letter in upper case; joined by single
// spaces. "file size" -> "File Size", "extensionName" -> "Extension Name", "major_brand" ->
// "Major Brand".
QString capitalCase(const QString& text);
