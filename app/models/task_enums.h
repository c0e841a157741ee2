#pragma once

#include <optional>
#include <vector>

#include <QString>

// Where a task comes from. The order is fixed: the position is the value's index.
// `all` is only a filter for every tool, never a task's origin.
enum class TaskFrom {
  all,
  videoConverter,
  videoCompressor,
  videoChangeSpeed,
  audioExtractor,
  gifMaker,
  videoMerger,
  videoResizer,
  videoFlipRotate,
  videosPlayground,
  audioConverter,
  audioMerger,
  audioWaveformVideo,
  audioMetadata,
  imageResizer,
  imageCompressor,
  imageConverter,
  imageCropFlipRotate,
  gifCompressor,
};

enum class OutputStatus { failed, success, cancelled, inQueue, running };

// Every value in index order.
const std::vector<TaskFrom>& allTaskFroms();
const std::vector<OutputStatus>& allOutputStatuses();

// The value's own name ("imageResizer").
QString taskFromName(TaskFrom value);
QString outputStatusName(OutputStatus value);

// The stored text form: "TaskFrom.imageResizer", "OutputStatus.inQueue".
QString taskFromText(TaskFrom value);
QString outputStatusText(OutputStatus value);

// Parse a stored text form exactly (case-sensitive); nothing when no value has that text.
std::optional<TaskFrom> taskFromString(const QString& text);
std::optional<OutputStatus> outputStatusFromString(const QString& text);
