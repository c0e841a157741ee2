#include "worker/output_check.h"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QFileInfo>

#include "worker/task_failure_reason.h"

namespace {

// The longest length an output is judged by, in milliseconds: far past any real one, and with
// its margin still within microseconds' range.
constexpr std::int64_t kLongestJudgedMs = std::numeric_limits<std::int64_t>::max() / 1000 / 4;

// The length an output of `info` is judged by, with what ffmpeg reported writing (`writtenMs`).
std::chrono::microseconds lengthOf(const MediaInformation& info, std::optional<std::int64_t> writtenMs) {
  return OutputCheck::judgedLength(
      info.duration(),
      writtenMs ? std::optional<std::chrono::microseconds>(std::chrono::milliseconds(*writtenMs)) : std::nullopt);
}

}  // namespace

namespace OutputCheck {

std::chrono::microseconds durationMargin(std::chrono::microseconds expected) {
  return std::max<std::chrono::microseconds>(std::chrono::milliseconds(500), expected / 100);
}

bool durationMatches(std::chrono::microseconds actual, std::chrono::microseconds expected) {
  if (actual.count() <= 0 || expected.count() <= 0) return false;
  const std::chrono::microseconds margin = durationMargin(expected);
  return actual >= expected - margin && actual <= expected + margin;
}

std::chrono::microseconds judgedLength(std::chrono::microseconds probed,
                                       std::optional<std::chrono::microseconds> written) {
  return written ? std::max(probed, *written) : probed;
}

bool isShortOutput(std::chrono::microseconds actual, std::chrono::microseconds expected) {
  if (expected.count() <= 0) return false;  // nothing to compare with
  return actual < expected - durationMargin(expected);
}

bool isUsableOutput(const QString& path, const std::optional<MediaInformation>& info,
                    std::optional<std::int64_t> writtenMs, std::int64_t expectedMs) {
  const QFileInfo file(path);
  return info.has_value() && file.isFile() && file.size() > 0 &&
         durationMatches(lengthOf(*info, writtenMs), std::chrono::milliseconds(expectedMs));
}

TaskStatusMessage ffmpegOutcomeDeletingUnusable(const QString& id, const QString& outputPath, bool needsVideo,
                                                std::int64_t expectedMs, std::optional<std::int64_t> writtenMs,
                                                std::int64_t endMs, const std::optional<MediaInformation>& info) {
  // The figures may come from a note on disk: bounded, so that no length overflows in microseconds.
  expectedMs = std::clamp<std::int64_t>(expectedMs, 0, kLongestJudgedMs);
  if (writtenMs) writtenMs = std::clamp<std::int64_t>(*writtenMs, 0, kLongestJudgedMs);
  const std::chrono::microseconds expected = std::chrono::milliseconds(expectedMs);
  // ffmpeg exits 0 when nothing at all was encoded ("Output file is empty"): a file of no bytes,
  // or a container that holds no stream, is no output.
  const bool noStream = info && !info->hasVideo() && !info->hasAudio() && !info->hasSubtitle();
  if (QFileInfo(outputPath).size() <= 0 || noStream) {
    deleteOutput(outputPath);
    return TaskStatusMessage::failed(id, endMs, emptyOutputReason());
  }
  if (needsVideo && info && info->videoCount() == 0) {
    // A video task whose output has no picture made nothing worth keeping.
    deleteOutput(outputPath);
    return TaskStatusMessage::failed(id, endMs, TaskFailureReason::noVideoStream());
  }
  if (info && info->fileFormatInfo.duration) {
    // ffmpeg can meet decode errors in a damaged input and still exit 0: an output much shorter
    // than the task should make is a failure the user has to hear of. The file stays.
    const std::chrono::microseconds length = lengthOf(*info, writtenMs);
    if (isShortOutput(length, expected)) {
      return TaskStatusMessage::failed(id, endMs, TaskFailureReason::shortOutput(length, expected));
    }
  }
  return TaskStatusMessage::ffmpegSuccess(id, outputPath, info, endMs);
}

TaskStatusMessage magickOutcomeDeletingEmpty(const QString& id, std::int64_t endMs, const QString& outputPath,
                                             const std::optional<QSize>& size) {
  if (QFileInfo(outputPath).size() <= 0) {
    deleteOutput(outputPath);
    return TaskStatusMessage::failed(id, endMs, emptyOutputReason());
  }
  return TaskStatusMessage::magickSuccess(id, endMs, outputPath, pictureFacts(outputPath, size));
}

ImageInfoX pictureFacts(const QString& outputPath, const std::optional<QSize>& size) {
  ImageInfoX x;
  x.size = QFileInfo(outputPath).size();
  if (size) {
    x.width = size->width();
    x.height = size->height();
  }
  const qsizetype dot = outputPath.lastIndexOf('.');
  x.extensionName = dot < 0 ? outputPath : outputPath.mid(dot + 1);
  return x;
}

QString emptyOutputReason() { return QStringLiteral("The output is empty: nothing was encoded."); }

void deleteOutput(const QString& path) {
  if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace OutputCheck
