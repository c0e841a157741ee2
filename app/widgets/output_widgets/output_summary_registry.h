#pragma once

#include <functional>
#include <map>

#include "models/output_file.h"
#include "models/task_enums.h"

class QWidget;

// The summaries under the file name of an output row, one per tool. Each tool's own code
// registers the summary view it specifies (the compressor its CompressorSubtitle, the audio
// converter its AudioConverterSubtitle, ...); the row only asks this registry.
//
// A tool's folder registers its summary in its registration function (for the video tools
// registerVideoTools in app/screens/video/register_video_tools.cpp), which registerScreens()
// calls once before the first row is built:
//
//   OutputSummaryRegistry::instance().registerSummary(TaskFrom::videoCompressor,
//       [](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
//         return new CompressorSubtitle(file, pending, parent);
//       });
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
