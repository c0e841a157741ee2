#pragma once

#include <chrono>
#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/change_speed_options.h"
#include "models/input_video.h"
#include "providers/tool_tasks.h"

class MediaInformation;

// The speed changer: one ffmpeg run per input that re-times the picture (setpts) and every
// audio stream (atempo, which keeps the pitch) by one of ten factors, into the input's own
// container. A file's own ChangeSpeedOptions win over the tool-wide `defaults`.
class VideoChangeSpeedTasks : public OptionsToolTasks<InputVideo, ChangeSpeedOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videoChangeSpeed;

  struct Speed {
    QString multiplier;  // the setpts multiplier as written (the factor's reciprocal)
    QStringList atempo;  // atempo factors as written, each within 0.5 to 2.0
  };

  explicit VideoChangeSpeedTasks(TaskProviderBase& provider);

  QCoro::Task<void> vcsAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  ChangeSpeedOptions resolve(const InputVideo& input) const;

  // The ten speed labels in menu order ("0.25x" ... "4x").
  static QStringList speedLabels();
  // The table row of a label; throws std::invalid_argument "Unsupported speed: <label>".
  static const Speed& speedOf(const QString& label);
  // The label read as a factor ("1.5x" is 1.5); throws as speedOf for a label outside the table.
  static double factorOf(const QString& label);
  // The trimmed (else whole) length divided by the factor, to whole milliseconds.
  static std::chrono::microseconds expectedDuration(const InputVideo& input, const QString& label);

  // The argument list of one input; `speed` is the tool-wide label (the file's own wins).
  static QStringList _getChangeSpeed(const InputVideo& input, const QString& outputPath, const QString& speed);
  // The filter graph, the maps and the metadata maps. `encoder` is the video encoder the output
  // gets (an odd frame is evened for the encoders that need it), `extension` the output's (its
  // sound is aligned to the frames where it needs it).
  static QStringList _getSpeedArgs(const QString& speed, const MediaInformation& info,
                                   const QString& encoder = QString(), const QString& extension = QString());

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};
