#pragma once

#include <chrono>
#include <cstdint>

#include <QString>

class ClipModel;
class VideoEditorProvider;

// What the playground timeline does to a clip, without widgets: the trim handles' drag steps,
// the start and end fields' commits, and the clip box's widths. All times are whole
// milliseconds; a step of dx points at zoom z moves by trunc(dx / z x 1000) ms, and an edge
// snaps to a marker within the time of 2 points.
namespace ClipDrag {

using Duration = std::chrono::microseconds;

// A clip box's own state: the zoom it was built at, its frame and body widths, and the clip's
// begin when a start-handle drag began.
struct BoxState {
  int index = 0;
  double pixelsPerSecond = 20;
  double outerWidth = 0;
  double innerWidth = 0;
  Duration dragStartBegin{0};
};

// A clip is never trimmed below this length by a handle.
inline constexpr std::int64_t kMinimumClipMs = 1000;
// Handles show on the current clip's box only while it is wider than this.
inline constexpr double kHandlesMinWidth = 5;

// d in whole milliseconds x z / 1000.
double widthOf(std::int64_t milliseconds, double pixelsPerSecond);
// The box width of a clip: its end less its begin, each in whole milliseconds, at z.
double clipWidth(const ClipModel& clip, double pixelsPerSecond);
// Both widths set to the clip's width (a box built or rebuilt).
void resetWidths(BoxState& box, const ClipModel& clip);
bool showsHandles(bool isSelected, double outerWidth);

// Makes `index` current, starts (without waiting) the player's seek to the picture at `time` in
// the file (the clip's last frame at its end), puts the playhead at that file time on the
// timeline unless `keepPlayhead`, and refreshes the section.
void seekToPos(VideoEditorProvider& provider, Duration time, int index, bool keepPlayhead = false);

// The start handle: trims the clip's beginning. The body's left edge moves; the frame keeps the
// widest extent of the drag so the clip's right edge and the clips after it stay put.
void startHandleDragStart(VideoEditorProvider& provider, BoxState& box);
void startHandleDragStep(VideoEditorProvider& provider, BoxState& box, double dx);
void startHandleDragEnd(VideoEditorProvider& provider, BoxState& box);

// The end handle: trims the clip's end; the clips after it move with it.
void endHandleDragStart(VideoEditorProvider& provider, BoxState& box);
void endHandleDragStep(VideoEditorProvider& provider, BoxState& box, double dx);
void endHandleDragEnd(VideoEditorProvider& provider, BoxState& box);

// The current clip's start and end fields. A text that does not read as a time changes nothing;
// one out of range leaves the clip as it was. Neither moves the player.
void commitStartField(VideoEditorProvider& provider, const QString& text);
void commitEndField(VideoEditorProvider& provider, const QString& text);

}  // namespace ClipDrag
