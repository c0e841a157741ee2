#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

// The system's file picker for several files at once, offering only files whose extension is
// one of `allowedExtensions` (without the dot, any letter case). The picked paths in the
// picker's order, or nothing when the user cancels.
std::optional<QStringList> pickFiles(QWidget* parent, const QStringList& allowedExtensions);

// The picker's name-filter patterns: one "*.ext" per extension with every letter matching
// either case ("mp4" -> "*.[mM][pP]4"), separated by spaces.
QString caseInsensitivePatterns(const QStringList& allowedExtensions);

// Tests: answers instead of the picker, given the extensions asked for (an empty function
// restores the picker).
void setFilePickerForTesting(std::function<std::optional<QStringList>(const QStringList&)> picker);
