/*
 * Trims clips by dragging an edge or typing a time. A drag runs as start, any number of steps,
 * then end: each step edits the clip in provider.clipsManager, keeps the BoxState widths matching
 * and moves the picture through seekToPos, and the end clears dragOffset and updates the total
 * duration. Within a step a nearby marker takes precedence over the pointer's travel, and the
 * length limits are applied after either. The field commits make the same kind of edit in one go
 * on the current clip. All arithmetic on clip times is in whole milliseconds.
 */
#include "screens/video_editor/clip_drag.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "models/clip_model.h"
#include "providers/video_editor_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "widgets/timeline/timeline_math.h"

namespace ClipDrag {

namespace {

const QString kTimeline = QStringLiteral("veTimeline");
const QString kCropArea = QStringLiteral("veCropArea");
const QString kButtonBar = QStringLiteral("veButtonBar");
const QString kAllClips = QStringLiteral("veAllClips");

std::int64_t ms(Duration value) { return ::Timeline::wholeMilliseconds(value); }

bool isClip(const VideoEditorProvider& provider, int index) {
  return index >= 0 && index < provider.clipsManager.size();
}

// Pointer travel as milliseconds, cut toward zero: at 30 pixels per second, 1 pixel gives 33 and
// -1 gives -33. A zoom that is not positive or a travel that is not finite yields 0, because
// converting an infinite or NaN double to an integer is undefined.
std::int64_t stepOf(double dx, double pixelsPerSecond) {
  if (!(pixelsPerSecond > 0) || !std::isfinite(dx)) return 0;
  return static_cast<std::int64_t>(std::trunc(dx / pixelsPerSecond * 1000.0));
}

// The marker an edge at `edgeMs` snaps to in this step, in whole milliseconds.
std::optional<std::int64_t> snapOf(const VideoEditorProvider& provider, std::int64_t edgeMs, double dx,
                                   double pixelsPerSecond) {
  const std::optional<Duration> marker = ::Timeline::findNearestDuration(
      provider.markers, std::chrono::milliseconds(edgeMs), ::Timeline::snapThreshold(pixelsPerSecond), dx < 0);
  if (!marker) return std::nullopt;
  return ms(*marker);
}

}  // namespace

double widthOf(std::int64_t milliseconds, double pixelsPerSecond) {
  return static_cast<double>(milliseconds) * pixelsPerSecond / 1000.0;
}

double clipWidth(const ClipModel& clip, double pixelsPerSecond) {
  // Both ends become whole milliseconds before subtracting, like the values the drag steps work
  // with.
  return widthOf(ms(clip.end) - ms(clip.begin), pixelsPerSecond);
}

void resetWidths(BoxState& box, const ClipModel& clip) {
  box.outerWidth = clipWidth(clip, box.pixelsPerSecond);
  box.innerWidth = box.outerWidth;
}

bool showsHandles(bool isSelected, double outerWidth) { return isSelected && outerWidth > kHandlesMinWidth; }

// `time` counts from the start of the file, not of the timeline. With `keepPlayhead` the caller
// has placed the playhead itself, and only the picture and the selection change.
void seekToPos(VideoEditorProvider& provider, Duration time, int index, bool keepPlayhead) {
  if (!isClip(provider, index)) return;
  provider.currentIndex = index;
  const std::int64_t timeMs = ms(time);
  if (ClipPlayer* player = provider.videoController()) {
    // Each step starts its own seek; none waits for the one before. At the clip's end the
    // picture is its last frame, not the first one trimmed off.
    QCoro::Task<void> seeking = player->seekTo(provider.pictureTarget(index, std::chrono::milliseconds(timeMs)));
    runUnawaited(std::move(seeking));
  }
  if (!keepPlayhead) {
    const ClipModel& clip = provider.clipsManager.at(index);
    // Example: 4000 ms of clips before this one, a begin of 1500 and a time of 2500 put the
    // playhead at 5000.
    provider.currentPosition =
        std::chrono::milliseconds(provider.clipsManager.getDurationBeforeClip(index) + timeMs - ms(clip.begin));
  }
  provider.notify({kTimeline});
}

// ---- Start handle ----

void startHandleDragStart(VideoEditorProvider& provider, BoxState& box) {
  provider.dragOffset = 0;
  // Steps change the clip's begin, so the value at the grab is kept to measure how far the edge
  // has moved.
  if (isClip(provider, box.index)) box.dragStartBegin = provider.clipsManager.at(box.index).begin;
  provider.notify({kTimeline});
}

void startHandleDragStep(VideoEditorProvider& provider, BoxState& box, double dx) {
  if (!isClip(provider, box.index)) return;
  const int i = box.index;
  const ClipModel& clip = provider.clipsManager.at(i);
  const std::int64_t beginMs = ms(clip.begin);
  const std::int64_t endMs = ms(clip.end);
  const double z = box.pixelsPerSecond;

  // Where the body's left edge lies on the timeline before this step (the clips before this
  // one are untouched by the drag, so their sum still holds).
  const std::int64_t edge = provider.clipsManager.getDurationBeforeClip(i) + beginMs - ms(box.dragStartBegin);
  // Example: with 4000 ms before the clip, a begin of 1000 at the grab and 1300 now, the edge is
  // at 4300; a marker at 4350 makes the candidate 1350.
  const std::optional<std::int64_t> snap = snapOf(provider, edge, dx, z);
  const std::int64_t candidate = snap ? beginMs + *snap - edge : beginMs + stepOf(dx, z);
  provider.currentPosition = std::chrono::milliseconds(edge);

  // At least one second long, and never before the file's start, even for a clip already
  // shorter than a second.
  const std::int64_t begin = std::clamp<std::int64_t>(candidate, 0, std::max<std::int64_t>(0, endMs - kMinimumClipMs));
  provider.clipsManager.updateClip(i, begin, endMs);

  const double width = widthOf(endMs - begin, z);
  // Only growth beyond the frame changes outerWidth: going from 200 to 230 takes 30 off
  // dragOffset. Dragging right shrinks innerWidth alone, and the frame keeps its width until the
  // drag ends.
  if (dx < 0 && width > box.outerWidth) {
    // The frame grows to the left by exactly what it gains, so its right edge stays put.
    provider.dragOffset -= width - box.outerWidth;
    box.outerWidth = width;
  }
  box.innerWidth = width;
  // The playhead already stands at the moving edge. Without the last argument seekToPos would
  // compute it from the new begin and put it at the clip's start on the timeline.
  seekToPos(provider, std::chrono::milliseconds(begin), i, true);
}

void startHandleDragEnd(VideoEditorProvider& provider, BoxState& box) {
  if (isClip(provider, box.index)) {
    const int i = box.index;
    const ClipModel& clip = provider.clipsManager.at(i);
    const std::int64_t beginMs = ms(clip.begin);
    const std::int64_t endMs = ms(clip.end);
    // Closes the frame around the trimmed body; the steps may have left it wider.
    box.outerWidth = widthOf(endMs - beginMs, box.pixelsPerSecond);
    box.innerWidth = box.outerWidth;
    provider.currentPosition = std::chrono::milliseconds(provider.clipsManager.getDurationBeforeClip(i));
    provider.clipsManager.updateClip(i, beginMs, endMs);
  }
  // Outside the check above, so the row does not stay shifted when the box's index no longer names
  // a clip.
  provider.dragOffset = 0;
  box.dragStartBegin = Duration(0);
  provider.updateTotalDuration();
  provider.notify({kTimeline});
}

// ---- End handle ----

void endHandleDragStart(VideoEditorProvider& provider, BoxState&) {
  provider.dragOffset = 0;
  provider.notify({kTimeline});
}

void endHandleDragStep(VideoEditorProvider& provider, BoxState& box, double dx) {
  if (!isClip(provider, box.index)) return;
  const int i = box.index;
  const ClipModel& clip = provider.clipsManager.at(i);
  const std::int64_t beginMs = ms(clip.begin);
  const std::int64_t endMs = ms(clip.end);
  const std::int64_t fileMs = ms(clip.totalDurationOfFile);
  const double z = box.pixelsPerSecond;

  const std::int64_t edge = provider.clipsManager.getDurationBeforeClip(i) + endMs - beginMs;
  // Example: with 4000 ms before the clip, a begin of 1000 and an end of 3000, the edge is at
  // 6000; a marker at 5900 makes the candidate 2900.
  const std::optional<std::int64_t> snap = snapOf(provider, edge, dx, z);
  const std::int64_t candidate = snap ? endMs + *snap - edge : endMs + stepOf(dx, z);

  // At least one second long, then never past the file's end: the file's length wins.
  std::int64_t end = std::max(candidate, beginMs + kMinimumClipMs);
  // A file of 800 ms with a begin of 0 therefore ends at 800, below the minimum length.
  end = std::min(end, fileMs);
  // A file length that does not lie after the begin cannot bound anything: keep the clip.
  if (end <= beginMs) end = endMs;
  provider.clipsManager.updateClip(i, beginMs, end);

  // The left edge stays fixed here, so both widths change together and dragOffset is not needed.
  box.outerWidth = widthOf(end - beginMs, z);
  box.innerWidth = box.outerWidth;
  seekToPos(provider, std::chrono::milliseconds(end), i);
}

void endHandleDragEnd(VideoEditorProvider& provider, BoxState& box) {
  if (isClip(provider, box.index)) {
    const ClipModel& clip = provider.clipsManager.at(box.index);
    provider.clipsManager.updateClip(box.index, ms(clip.begin), ms(clip.end));
  }
  provider.dragOffset = 0;
  provider.updateTotalDuration();
  if (isClip(provider, box.index)) box.innerWidth = clipWidth(provider.clipsManager.at(box.index), box.pixelsPerSecond);
  provider.notify({kTimeline});
}

// ---- Fields ----

void commitStartField(VideoEditorProvider& provider, const QString& text) {
  const int i = provider.currentIndex;
  if (!isClip(provider, i)) return;
  const std::optional<Duration> parsed = parseDuration(text);
  // Text that does not parse leaves the clip, the playhead and the focus as they are.
  if (!parsed) return;
  const std::int64_t d = ms(*parsed);
  const ClipModel& clip = provider.clipsManager.at(i);
  const std::int64_t beginMs = ms(clip.begin);
  const std::int64_t endMs = ms(clip.end);
  // The begin may run from 0 to just before the end: with an end of 5000, 4999 is taken and 5000
  // is not. A refused value writes the old range back, and the notifications below still go out.
  if (d < 0 || d >= endMs) {
    provider.clipsManager.updateClip(i, beginMs, endMs);
  } else {
    provider.clipsManager.updateClip(i, d, endMs);
  }
  provider.updateTotalDuration();
  provider.notify({kTimeline, kCropArea, kButtonBar});
  provider.currentPosition = std::chrono::milliseconds(provider.clipsManager.getDurationBeforeClip(i));
  provider.notify({kAllClips});
  provider.focus();
}

void commitEndField(VideoEditorProvider& provider, const QString& text) {
  const int i = provider.currentIndex;
  if (!isClip(provider, i)) return;
  const std::optional<Duration> parsed = parseDuration(text);
  if (!parsed) return;
  const std::int64_t d = ms(*parsed);
  const ClipModel& clip = provider.clipsManager.at(i);
  const std::int64_t beginMs = ms(clip.begin);
  const std::int64_t endMs = ms(clip.end);
  // The new end must lie strictly between the begin and the file's length; otherwise the old range
  // is written back.
  if (d < ms(clip.totalDurationOfFile) && d > beginMs) {
    provider.clipsManager.updateClip(i, beginMs, d);
  } else {
    provider.clipsManager.updateClip(i, beginMs, endMs);
  }
  provider.updateTotalDuration();
  // Read again after the update, so the playhead lands on the right edge of the range that was
  // kept.
  const ClipModel& kept = provider.clipsManager.at(i);
  provider.currentPosition =
      std::chrono::milliseconds(provider.clipsManager.getDurationBeforeClip(i) + ms(kept.end) - ms(kept.begin));
  provider.notify({kTimeline, kCropArea, kButtonBar});
  provider.notify({kAllClips});
  provider.focus();
}

}  // namespace ClipDrag
