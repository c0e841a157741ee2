#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <QSize>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/audio_waveform_options.h"
#include "models/input_audio.h"
#include "providers/tool_tasks.h"

class MediaInformation;

// The waveform video maker: one ffmpeg run per audio file that draws its sound as a moving
// waveform (a horizontal band or a circle) over a colour or a picture, into an MP4 with the
// audio. A file's own AudioWaveformOptions win over the tool-wide `defaults` field by field; the
// trim is the file's own. Choices ffmpeg cannot take (a size below 2, a colour that is not
// "#RRGGBB", a background that is neither a colour nor a probed picture) are refused with
// QueueRefused before anything is queued.
class AudioWaveformTasks : public OptionsToolTasks<InputAudio, AudioWaveformOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::audioWaveformVideo;

  explicit AudioWaveformTasks(TaskProviderBase& provider);

  // One task per input, in the order given; nothing reaches the worker unless every task of
  // the call could be built.
  QCoro::Task<void> awAddToQueue(InputAudioList inputs) { return queueInputs(std::move(inputs)); }

  // The file's own options, else the tool-wide ones (the picture record included); the trim as
  // the file has it; no ratio (it only couples the size fields).
  AudioWaveformOptions resolve(const InputAudio& input) const;

  QString inputFolderValue() const override { return QStringLiteral("Same as input"); }

  // The frame a task is made at: the picture's size when the use-image-size choice is on and a
  // picture record is present, else the resolved width and height; each side lowered to an even
  // number (H.264 in 4:2:0 takes no odd side). Null when a side is below 2.
  static std::optional<QSize> taskSize(const AudioWaveformOptions& resolved);
  // Whether the background draws the picture record (present, and the text no "#" colour).
  static bool hasPictureBackground(const AudioWaveformOptions& resolved);

  // The argument list of one input for its resolved options (without the runner's own
  // prefix). Throws QueueRefused for choices ffmpeg cannot take.
  static QStringList _getFFmpegCommand(const InputAudio& input, const AudioWaveformOptions& resolved,
                                       const QString& outputPath);

  // The four filter graphs. W by H is the video, `colour` the wave's "#RRGGBB", `mode` a
  // showwaves mode; `picture` the background picture's size.
  static QString lineColorGraph(int width, int height, const QString& colour, const QString& mode);
  static QString linePictureGraph(int width, int height, const QString& colour, const QString& mode, QSize picture);
  static QString circleColorGraph(int width, int height, const QString& colour, const QString& mode);
  static QString circlePictureGraph(int width, int height, const QString& colour, const QString& mode, QSize picture);

  // What the four builders share: the audio, the frame, the wave's look, the audio codec
  // argument and the file's trim.
  struct WaveJob {
    QString audioPath;
    QSize size;
    QString colour;
    QString mode;
    QString audioCodec = QStringLiteral("copy");
    std::optional<std::chrono::microseconds> start;
    std::optional<std::chrono::microseconds> end;
    QString outputPath;
  };
  // The four builders over the graphs above; `background` is a "#RRGGBB" colour.
  static QStringList _getLineWaveArgsWithColor(const WaveJob& job, const QString& background);
  static QStringList _getCircleWaveArgsWithColor(const WaveJob& job, const QString& background);
  static QStringList _getLineWavesArgsWithBg(const WaveJob& job, const ImageWithSize& picture);
  static QStringList _getCircleWavesArgsWithBg(const WaveJob& job, const ImageWithSize& picture);

  // "copy" when an MP4 file carries the input's audio as it is (its codec at its rate), else
  // "aac".
  static QString audioCodecFor(const MediaInformation& info);
  // A time as seconds with a fractional part (1.5, 10.0), from its whole milliseconds.
  static QString secondsText(std::chrono::microseconds time);

 protected:
  PlannedTask plan(const std::shared_ptr<InputAudio>& input) const override;
};
