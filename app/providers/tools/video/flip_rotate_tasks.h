#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/input_video.h"
#include "models/video_flip_rotate_options.h"
#include "providers/tool_tasks.h"

// Flip / rotate: one ffmpeg run per input that mirrors the picture left to right and/or top to
// bottom, then turns it by quarter turns clockwise, into the input's own container. A file's own
// VideoFlipRotateOptions win over the tool-wide `defaults` (a file's false beats a tool's true).
class FlipRotateTasks : public OptionsToolTasks<InputVideo, VideoFlipRotateOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videoFlipRotate;

  explicit FlipRotateTasks(TaskProviderBase& provider);

  QCoro::Task<void> frAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  VideoFlipRotateOptions resolve(const InputVideo& input) const;

  // The argument list of one input; the three values are the tool-wide ones (the file's win).
  static QStringList _getFlipRotateCommand(const InputVideo& input, const QString& outputPath, int rotation,
                                           bool flipHorizontal, bool flipVertical);
  // "-filter_complex" and the graph "[0:v]<steps>[v]" ("null" without steps). `evenStep` is
  // appended last when given (an odd frame for an encoder that needs even sides), `fieldStep`
  // first (the weave of an interlaced input's fields).
  static QStringList _getFlipRotationCommand(int rotation, bool flipHorizontal, bool flipVertical,
                                             const QString& evenStep = QString(), const QString& fieldStep = QString());
  // A turn kept within 0 to 359 ((0 - 90) gives 270).
  static int normalizedRotation(int degrees);

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};
