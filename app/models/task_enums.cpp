/*
 * Converts task origins and output states between enum values, bare names and stored texts. Two
 * name tables indexed by enum position serve both directions: writing looks up a name and adds the
 * type's prefix, reading builds each value's text and compares it.
 */
#include "models/task_enums.h"

#include <iterator>

namespace {

// An entry has to stand exactly where its enumerator does: index 14 is "imageResizer". Renaming
// one stops texts stored under the old name from parsing.
const char* const taskFromNames[] = {
    "all",           "videoConverter",   "videoCompressor",    "videoChangeSpeed", "audioExtractor",
    "gifMaker",      "videoMerger",      "videoResizer",       "videoFlipRotate",  "videosPlayground",
    "audioConverter", "audioMerger",     "audioWaveformVideo", "audioMetadata",    "imageResizer",
    "imageCompressor", "imageConverter", "imageCropFlipRotate", "gifCompressor",
};

const char* const outputStatusNames[] = {"failed", "success", "cancelled", "inQueue", "running"};

// Stops the build when a name or an enumerator is added on one side only; two swapped names would
// still pass.
static_assert(std::size(taskFromNames) == static_cast<std::size_t>(TaskFrom::gifCompressor) + 1);
static_assert(std::size(outputStatusNames) == static_cast<std::size_t>(OutputStatus::running) + 1);

}  // namespace

const std::vector<TaskFrom>& allTaskFroms() {
  static const std::vector<TaskFrom> values = [] {
    std::vector<TaskFrom> v;
    for (int i = 0; i < static_cast<int>(std::size(taskFromNames)); ++i) v.push_back(static_cast<TaskFrom>(i));
    return v;
  }();
  return values;
}

const std::vector<OutputStatus>& allOutputStatuses() {
  static const std::vector<OutputStatus> values = [] {
    std::vector<OutputStatus> v;
    for (int i = 0; i < static_cast<int>(std::size(outputStatusNames)); ++i) {
      v.push_back(static_cast<OutputStatus>(i));
    }
    return v;
  }();
  return values;
}

QString taskFromName(TaskFrom value) { return QString::fromLatin1(taskFromNames[static_cast<int>(value)]); }

QString outputStatusName(OutputStatus value) {
  return QString::fromLatin1(outputStatusNames[static_cast<int>(value)]);
}

QString taskFromText(TaskFrom value) { return QStringLiteral("TaskFrom.") + taskFromName(value); }

QString outputStatusText(OutputStatus value) { return QStringLiteral("OutputStatus.") + outputStatusName(value); }

std::optional<TaskFrom> taskFromString(const QString& text) {
  // `all` is in this list too, so "TaskFrom.all" parses, while a bare "gifMaker" lacks the prefix
  // and yields nothing.
  for (TaskFrom value : allTaskFroms()) {
    if (taskFromText(value) == text) return value;
  }
  return std::nullopt;
}

std::optional<OutputStatus> outputStatusFromString(const QString& text) {
  for (OutputStatus value : allOutputStatuses()) {
    if (outputStatusText(value) == text) return value;
  }
  return std::nullopt;
}
