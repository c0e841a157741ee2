/*
 * Keeps a list of clips together with the running sum of their lengths, which answers time lookups
 * by binary search. Each method that changes the list or a clip's times ends by rebuilding the
 * sums. Code that changes times through at() would leave them stale.
 */
#include "models/clips_manager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "utils/helpers.h"

namespace {

std::int64_t wholeMs(std::chrono::microseconds value) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
}

}  // namespace

ClipsManager::ClipsManager(std::vector<ClipModel> clips) : _clips(std::move(clips)) { _rebuildIndex(); }

std::int64_t ClipsManager::lengthMs(const ClipModel& clip) {
  return std::max<std::int64_t>(0, wholeMs(clip.end) - wholeMs(clip.begin));
}

// With no clips, `last` is -1 for access and removal, so every position is refused.
void ClipsManager::_checkPosition(int position, int last) const {
  if (position < 0 || position > last) throw std::out_of_range("Invalid position");
}

ClipModel& ClipsManager::at(int position) {
  _checkPosition(position, size() - 1);
  return _clips[static_cast<std::size_t>(position)];
}

const ClipModel& ClipsManager::at(int position) const {
  _checkPosition(position, size() - 1);
  return _clips[static_cast<std::size_t>(position)];
}

void ClipsManager::insertClip(int position, ClipModel clip) {
  _checkPosition(position, size());
  _clips.insert(_clips.begin() + position, std::move(clip));
  _rebuildIndex();
}

void ClipsManager::removeClip(int position) {
  _checkPosition(position, size() - 1);
  _clips.erase(_clips.begin() + position);
  _rebuildIndex();
}

void ClipsManager::updateClip(int position, std::int64_t beginMs, std::int64_t endMs) {
  ClipModel& clip = at(position);
  clip.begin = std::chrono::milliseconds(beginMs);
  clip.end = std::chrono::milliseconds(endMs);
  _rebuildIndex();
}

void ClipsManager::splitClip(int position, std::int64_t cutMs, const QString& secondName) {
  ClipModel& first = at(position);
  // The copy is taken before the first part is shortened, so the second part keeps the original
  // end.
  ClipModel second = first;
  second.id = createUuidV4();
  second.name = secondName;
  second.begin = std::chrono::milliseconds(cutMs);
  // Must come before the insert, which may reallocate the vector and leave `first` dangling.
  first.end = std::chrono::milliseconds(cutMs);
  _clips.insert(_clips.begin() + position + 1, std::move(second));
  _rebuildIndex();
}

int ClipsManager::getClipModelIndexAtSeekTime(std::int64_t timeMs) const {
  // Finds the first cumulative end not below the time. Clips of 1000 and 500 ms give ends 1000 and
  // 1500: time 1000 yields 0, 1001 yields 1, and 1501 yields -1.
  const auto found = std::lower_bound(_ends.begin(), _ends.end(), timeMs);
  return found == _ends.end() ? -1 : static_cast<int>(found - _ends.begin());
}

std::int64_t ClipsManager::getDurationBeforeClip(int position) const {
  if (position < 0 || position >= size()) throw std::out_of_range("Invalid index");
  return position == 0 ? 0 : _ends[static_cast<std::size_t>(position - 1)];
}

void ClipsManager::_rebuildIndex() {
  _ends.clear();
  _ends.reserve(_clips.size());
  // Saturates rather than wrapping: very long clips must not turn the end times negative.
  std::int64_t sum = 0;
  for (const ClipModel& clip : _clips) {
    const std::int64_t length = lengthMs(clip);
    // Compares with the room left instead of adding first, since the addition itself could
    // overflow. Neither value is negative, so the subtraction cannot.
    sum = length > std::numeric_limits<std::int64_t>::max() - sum ? std::numeric_limits<std::int64_t>::max()
                                                                  : sum + length;
    _ends.push_back(sum);
  }
}
