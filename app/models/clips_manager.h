#pragma once

#include <cstdint>
#include <vector>

#include "models/clip_model.h"

// The clips of one playground in timeline order, with an index from timeline time to clip.
// Timeline times are whole milliseconds. A clip's length is its end less its begin, each first
// truncated to whole milliseconds; a clip whose end lies before its begin counts as length 0.
//
// The index is the sorted list of cumulative ends, rebuilt after every change; a time belongs to
// the first clip whose cumulative end is at or after it. So a boundary shared by two clips
// belongs to the earlier one, time 0 to the first clip, and a zero-length clip never owns a time
// that the clip before it already owns.
class ClipsManager {
 public:
  explicit ClipsManager(std::vector<ClipModel> clips = {});

  static std::int64_t lengthMs(const ClipModel& clip);

  const std::vector<ClipModel>& clips() const { return _clips; }
  int size() const { return static_cast<int>(_clips.size()); }
  bool isEmpty() const { return _clips.empty(); }
  // A clip for edits that leave its times alone (crop, audio track, name); times change through
  // updateClip. Throws std::out_of_range "Invalid position".
  ClipModel& at(int position);
  const ClipModel& at(int position) const;

  // 0 to n inclusive (n appends); else std::out_of_range "Invalid position" and nothing changes.
  void insertClip(int position, ClipModel clip);
  // 0 to n - 1; else std::out_of_range "Invalid position".
  void removeClip(int position);
  // Sets the clip's begin and end from whole milliseconds; 0 to n - 1, else "Invalid position".
  void updateClip(int position, std::int64_t beginMs, std::int64_t endMs);
  // Cuts the clip at `cutMs`, a time in its file in whole milliseconds: the clip ends there, and
  // a copy with a new id and `secondName` starts there at position + 1. Both parts keep every
  // other setting of the clip (crop, audio track, file). 0 to n - 1, else "Invalid position".
  void splitClip(int position, std::int64_t cutMs, const QString& secondName);

  // The position of the clip on screen at `timeMs`; -1 past the last clip's end or with no clips.
  int getClipModelIndexAtSeekTime(std::int64_t timeMs) const;
  // Where the clip starts on the timeline; 0 to n - 1, else std::out_of_range "Invalid index".
  std::int64_t getDurationBeforeClip(int position) const;
  // The sum of the clip lengths.
  std::int64_t totalMs() const { return _ends.empty() ? 0 : _ends.back(); }

 private:
  void _rebuildIndex();
  void _checkPosition(int position, int last) const;

  std::vector<ClipModel> _clips;
  std::vector<std::int64_t> _ends;  // cumulative end of each clip, non-decreasing
};
