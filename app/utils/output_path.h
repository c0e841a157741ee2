#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

class QDateTime;

// Optional arguments of getOutputPath: a base name to use instead of the input's, and the
// output extension without a point ("copy" or nothing keeps the input's).
struct OutputPathOptions {
  std::optional<QString> rename = std::nullopt;
  std::optional<QString> selectedFormat = std::nullopt;
};

// The output path of one task: the input's cleaned base name in the chosen folder ("Same as
// input", "Same as first input", "Default" or a folder path), with a counter or time-stamp
// suffix after the setting "outputFileName". The path is held as handed out until
// releaseOutputPath, so two tasks of one run never get the same name. Fails when "Default" is
// asked for and no "outputDir" is stored.
QCoro::Task<QString> getOutputPath(QString inputPath, QString folder, OutputPathOptions options = {});

// What getOutputPath puts between the base name and the extension: "_(n)" with the counter,
// "_yyyyMMddHHmm-sszzzp" (the time given) with the time stamp.
QString outputCounterSuffix(int n);
QString outputStampSuffix(const QDateTime& when);

// A task has ended (done, failed or cancelled): its output path may be handed out again.
void releaseOutputPath(const QString& outputPath);

// Suffixes that earlier runs added, removed once from the end of a base name.
QString removeSuffix(const QString& name);          // "_(<digits>)"
QString remove12DigitSuffix(const QString& name);   // "_<12 digits>-<5 digits>p"

// A safe, lower-case file name without spaces: only letters, marks, digits, connector
// punctuation and join controls are kept; with the stamp, "_yyyyMMddHHmmss" is appended.
QString removeCharacters(const QString& name, bool withStamp = true);
