#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QSizeF>
#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/audio_stream.h"
#include "utils/task_helper/chapter_info.h"
#include "utils/task_helper/file_format_info.h"
#include "utils/task_helper/labelled_list.h"
#include "utils/task_helper/subtitle_stream.h"
#include "utils/task_helper/video_stream.h"

// What ffprobe reports of one media file. Built from the report of
//   ffprobe -v warning -print_format json -show_format -show_streams -show_chapters <path>
// (a length ffprobe only guessed from the bit rate of a sound-only file is measured instead)
// and written back with the same snake-case keys. Streams are keyed by their position among the
// streams of their kind (0, 1, ...), not by their index in the file.
class MediaInformation {
 public:
  // The empty information: no streams, no chapters, empty format texts, probe score 0.
  MediaInformation();

  // Throws json_read::JsonReadError naming the key when a required key is missing or mistyped.
  static MediaInformation fromJson(const Json& map);
  Json toJson() const;

  std::map<int, VideoStream> videoStreams;
  std::map<int, AudioStream> audioStreams;
  std::map<int, SubtitleStream> subtitleStreams;
  FileFormatInfo fileFormatInfo;
  std::vector<ChapterInfo> chapters;

  bool hasVideo() const { return !videoStreams.empty(); }
  bool hasAudio() const { return !audioStreams.empty(); }
  bool hasSubtitle() const { return !subtitleStreams.empty(); }
  int videoCount() const { return static_cast<int>(videoStreams.size()); }
  int audioCount() const { return static_cast<int>(audioStreams.size()); }
  int subtitleCount() const { return static_cast<int>(subtitleStreams.size()); }

  // The format's duration to the nearest whole millisecond (halves away from zero); 0 when unknown.
  std::chrono::microseconds duration() const;
  QString durationString() const;
  // The format's size in bytes; 0 when it is not a whole number of at least 0.
  std::int64_t fileSize() const;
  QString fileSizeString() const;
  // The extension of the probed file's name (text after the last "." of its last path
  // component, case as written); empty when the name has none.
  QString fileExtension() const;
  std::optional<std::int64_t> bitrate() const;
  std::optional<QString> bitrateString() const;
  std::optional<std::int64_t> sampleRate() const;
  std::optional<QString> audioSampleRateString() const;
  std::optional<QString> resolution() const;
  std::optional<QSizeF> resolutionSize() const;
  LabelledList formatInfoList() const;

  // The first stream of a kind (the one that came first into its map), or nullptr.
  const VideoStream* firstVideoStream() const;
  const AudioStream* firstAudioStream() const;

  bool operator==(const MediaInformation&) const = default;
};
