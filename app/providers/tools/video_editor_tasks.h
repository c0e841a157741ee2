#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/frame_grid.h"
#include "models/video_editor_options.h"
#include "providers/tool_tasks.h"
#include "utils/codec_helpers.h"

class QWidget;

// The playground's export: one ffmpeg run that cuts every clip from its file, crops it, fits it
// into one frame of the playground's ratio (a colour or a blurred copy around it), gives it its
// audio track or silence, brings it to one frame rate and joins the pieces into an MP4.
class VideoEditorTasks : public ToolTasks {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videosPlayground;
  // The rate every piece is brought to when the reference clip's file names none.
  static constexpr int kFallbackFrameRate = 30;
  // The blur of a "blur" fill, in pixels of the output frame.
  static constexpr int kBlurSigma = kBlurFillSigma;
  // The blur's passes in the export (more than the other tools' 2: a smoother fill).
  static constexpr int kBlurFillSteps = 5;

  explicit VideoEditorTasks(TaskProviderBase& provider);

  // A playground is one document, not a list of inputs: always fails.
  QCoro::Task<void> addToQueue(QueueInputs inputs) override;

  // Queues the export of one document. Never fails: any failure is reported and shown as
  // "Something went wrong" over `context`, and leaves no record behind.
  QCoro::Task<void> vpAddToQueue(VideoEditorOptions options, QWidget* context);

  // The argument list (without the runner's own leading arguments). Throws
  // std::invalid_argument for a document that must not reach ffmpeg: no clips, a clip whose file
  // has no probe result or is not an absolute path, a fill other than "blur" or "#RRGGBB".
  static QStringList _getFFmpegCommand(const VideoEditorOptions& options, const QString& outputPath);
  static QString filterGraph(const VideoEditorOptions& options);

  // The widest clip (the earliest of equally wide ones); -1 without clips. Sizes are of the
  // upright picture, as ffmpeg hands the frames of a phone's turned file to the graph.
  static int referenceClip(const VideoEditorOptions& options);
  // W x H: the largest frame of the ratio inside the reference clip's frame, each side lowered
  // to an even number.
  static QSizeF outputFrame(const VideoEditorOptions& options);
  // The reference clip's frame rate as ffprobe gives it ("30", "30000/1001"), else 30.
  static QString frameRate(const VideoEditorOptions& options);
  // The export's frames, at that rate.
  static FrameGrid outputGrid(const VideoEditorOptions& options);

  // How one clip is read from its file. Its frames are those of its range in whole milliseconds
  // (FrameGrid): reading starts half a frame before the first (so that a frame stamped a little
  // early is still read) and may stop at the end of the last; the picture is cut half a frame
  // after the last frame's start, and the sound starts with the first frame (it lasts as long as
  // the clip's share of the export, `ClipInExport`). Times after `seek` are counted from `seek`,
  // as the filters see them. Without a frame rate the clip is read from begin to end.
  struct ClipReading {
    std::chrono::microseconds seek{0};
    std::chrono::microseconds to{0};
    std::chrono::microseconds pictureEnd{0};
    std::chrono::microseconds soundStart{0};
    std::chrono::microseconds soundEnd{0};
    // How long the clip's pictures last in the export.
    std::chrono::microseconds length{0};
  };
  static ClipReading clipReading(const ClipModel& clip, const std::optional<FrameGrid>& grid);

  // One clip in the export: how it is read, and the frames of the export's rate it gets. Each
  // clip ends at the export frame nearest to where its own frames end on the export's time line
  // (one frame at least), so the clips' parts add up to the export's frames without drift; its
  // sound lasts exactly as long as those frames, so no cut gets a gap or an overlap of sound.
  struct ClipInExport {
    ClipReading reading;
    std::int64_t frames = 0;
    std::chrono::microseconds length{0};
  };
  static std::vector<ClipInExport> clipsInExport(const VideoEditorOptions& options);

  // The source fitted inside W x H keeping its aspect, even sides: "scale=w:h".
  static QString _getScaleFilter(int width, int height, int sourceWidth, int sourceHeight);
  // Hours without leading zeros, two-digit minutes and seconds, six fraction digits:
  // "0:00:05.250000".
  static QString ffmpegTime(std::chrono::microseconds value);
  // Whole milliseconds as seconds in the shortest form with at least one decimal: "15.0".
  static QString secondsText(std::chrono::microseconds value);
  // How long the export lasts: its frames (`clipsInExport`), in whole milliseconds rounded up.
  static std::chrono::microseconds exportLength(const VideoEditorOptions& options);
};
