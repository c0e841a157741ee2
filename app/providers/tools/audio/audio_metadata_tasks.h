#pragma once

#include <memory>
#include <utility>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/input_audio.h"
#include "providers/tool_tasks.h"

// The audio metadata tool: one ffmpeg run per input that copies its streams unchanged into a
// new file beside it with the tags of the input's AudioMetadataOptions (tags the record does not
// hold are kept) and the picture kept, replaced or removed. After success the state holder moves
// the new file over the input. The tool has no tool-wide options.
class AudioMetadataTasks : public AudioToolTasks {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::audioMetadata;
  // The `artworkPath` that asks for the picture to be dropped.
  static constexpr const char* kRemovedArtwork = "removed";

  explicit AudioMetadataTasks(TaskProviderBase& provider);

  // One task per input, in the order given; inputs stay in the tool's list.
  QCoro::Task<void> amdAddToQueue(InputAudioList inputs) { return queueInputs(std::move(inputs)); }

  // The argument list of one input (without the program and the runner's own arguments):
  // keep the picture (no artwork path), drop it ("removed") or attach the artwork path as the
  // picture, in the forms ffmpeg takes; every stream copied. A file whose container holds no
  // cover keeps its sound only.
  static QStringList _getCommand(const InputAudio& input, const QString& outputPath);

  // Whether a file of `path`'s container keeps an attached picture with stream copy (MP3, M4A,
  // FLAC); artwork is neither offered nor attached for the others.
  static bool canCarryArtwork(const QString& path);
  // The form's message when artwork is asked for a file that cannot carry it.
  static QString artworkRefusedText(const QString& path);

 protected:
  PlannedTask plan(const std::shared_ptr<InputAudio>& input) const override;
};
