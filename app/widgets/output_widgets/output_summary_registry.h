#pragma once

#include <functional>
#include <map>

#include "models/output_file.h"
#include "models/task_enums.h"

class QWidget;

// The summaries under the file name of an output row, one per tool. Each tool's own code
// registers the summary view it specifies (the compressor its CompressorSubtitle, the audio
// converter its AudioCoverterSubtitle, ...); the row only asks this registry.
//
// How a tool joins, once, before its first row is built; a static registrar in the tool's own
// source is the usual way:
//
//   namespace {
//   const OutputSummaryRegistrar kSummary(TaskFrom::videoCompressor,
//       [](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
//         return new CompressorSubtitle(file, pending, parent);
//       });
//   }  // namespace
//
// `pending` is true unless the task succeeded. The factory builds a new view on every call
// (rows are rebuilt whenever their list is); the row owns it. `TaskFrom::all`, and any origin
// that nobody registered, gets an empty box.
class OutputSummaryRegistry {
 public:
  using SummaryFactory = std::function<QWidget*(const OutputFile& outputFile, bool pending, QWidget* parent)>;

  static OutputSummaryRegistry& instance();

  // Replaces an earlier factory of `from`. Throws std::invalid_argument for `TaskFrom::all` or
  // an empty factory.
  void registerSummary(TaskFrom from, SummaryFactory factory);
  void unregisterSummary(TaskFrom from);
  bool hasSummary(TaskFrom from) const;

  // The summary of `outputFile` by its origin, or an empty box (object name "emptySummary").
  QWidget* build(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr) const;

 private:
  OutputSummaryRegistry() = default;

  std::map<TaskFrom, SummaryFactory> _factories;
};

// Registers a summary when it is constructed (for a static object in a tool's source).
class OutputSummaryRegistrar {
 public:
  OutputSummaryRegistrar(TaskFrom from, OutputSummaryRegistry::SummaryFactory factory);
};
