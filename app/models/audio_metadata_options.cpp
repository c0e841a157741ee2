#include "models/audio_metadata_options.h"

#include <initializer_list>
#include <string>
#include <tuple>

#include <QFileInfo>

#include "utils/task_helper/media_information.h"

using namespace json_read;

AudioMetadataOptions AudioMetadataOptions::fromJson(const Json& map) {
  requireObjectValue(map, "AudioMetadataOptions");
  AudioMetadataOptions o;
  o.artworkPath = optionalString(map, "artworkPath");
  o.title = optionalString(map, "title");
  o.artist = optionalString(map, "artist");
  o.album = optionalString(map, "album");
  o.albumArtist = optionalString(map, "albumArtist");
  o.genre = optionalString(map, "genre");
  o.year = optionalString(map, "year");
  o.track = optionalString(map, "track");
  o.totalTrackNo = optionalString(map, "totalTrackNo");
  o.tpaDiskNo = optionalString(map, "tpaDiskNo");
  o.tpaTotalDisks = optionalString(map, "tpaTotalDisks");
  o.tcm = optionalString(map, "tcm");
  o.comment = optionalString(map, "comment");
  return o;
}

Json AudioMetadataOptions::toJson() const {
  Json j = Json::object();
  j["artworkPath"] = orNull(artworkPath);
  j["title"] = orNull(title);
  j["artist"] = orNull(artist);
  j["album"] = orNull(album);
  j["albumArtist"] = orNull(albumArtist);
  j["genre"] = orNull(genre);
  j["year"] = orNull(year);
  j["track"] = orNull(track);
  j["totalTrackNo"] = orNull(totalTrackNo);
  j["tpaDiskNo"] = orNull(tpaDiskNo);
  j["tpaTotalDisks"] = orNull(tpaTotalDisks);
  j["tcm"] = orNull(tcm);
  j["comment"] = orNull(comment);
  return j;
}

std::vector<std::pair<QString, QString>> AudioMetadataOptions::allProps() const {
  std::vector<std::pair<QString, QString>> props;
  const auto add = [&props](const char* name, const std::optional<QString>& value) {
    if (value) props.emplace_back(QString::fromLatin1(name), *value);
  };
  add("title", title);
  add("artist", artist);
  add("album", album);
  add("album_artist", albumArtist);
  add("genre", genre);
  // The standard names, which players read as year and composer (ID3 TDRC and TCOM, the
  // Vorbis comments DATE and COMPOSER, the MP4 atoms).
  add("date", year);
  add("composer", tcm);
  add("comment", comment);
  // A number with its total as "3/12", without one as "3"; an emptied number removes the tag, and
  // a total alone says nothing of the number.
  const auto addCount = [&props](const char* name, const std::optional<QString>& number,
                                 const std::optional<QString>& total) {
    if (!number) return;
    const bool withTotal = !number->isEmpty() && total && !total->isEmpty();
    props.emplace_back(QString::fromLatin1(name), withTotal ? *number + QLatin1Char('/') + *total : *number);
  };
  addCount("track", track, totalTrackNo);
  addCount("disc", tpaDiskNo, tpaTotalDisks);
  return props;
}

namespace {

std::optional<QString> tagValue(const Json& tags, const char* key) {
  if (!tags.is_object()) return std::nullopt;
  // Containers keep the case their tagger used ("TITLE" in many FLAC files).
  for (auto it = tags.begin(); it != tags.end(); ++it) {
    if (QString::fromStdString(it.key()).compare(QLatin1String(key), Qt::CaseInsensitive) != 0) continue;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number()) return QString::fromStdString(it->dump());
  }
  return std::nullopt;
}

// The file's tags: the container's, then the first audio stream's (Ogg and Opus keep their
// comments on the stream).
class FileTags {
 public:
  explicit FileTags(const MediaInformation& info) : _format(info.fileFormatInfo.tags) {
    if (const AudioStream* audio = info.firstAudioStream()) _stream = &audio->tags;
  }

  // The first of `keys` the file has.
  std::optional<QString> find(std::initializer_list<const char*> keys) const {
    for (const char* key : keys) {
      if (auto value = tagValue(_format, key)) return value;
      if (_stream) {
        if (auto value = tagValue(*_stream, key)) return value;
      }
    }
    return std::nullopt;
  }

 private:
  const Json& _format;
  const Json* _stream = nullptr;
};

// "3/12" -> "3" and "12"; "3" -> "3" and the separate total, when the file has one.
std::pair<std::optional<QString>, std::optional<QString>> splitAtSlash(const std::optional<QString>& tag,
                                                                      const std::optional<QString>& total) {
  if (!tag) return {std::nullopt, std::nullopt};
  const QStringList parts = tag->split(QLatin1Char('/'));
  return {parts.value(0), parts.size() > 1 ? std::optional<QString>(parts[1]) : total};
}

}  // namespace

// The tags by their standard names (the older custom names as a fallback), from the container
// or, for Ogg and Opus, the audio stream; the title is the file's base name only when the file
// has none.
AudioMetadataOptions AudioMetadataOptions::fromProbe(const MediaInformation& info, const QString& path) {
  const FileTags tags(info);
  AudioMetadataOptions options;
  // The file's own title; its name only when it has none, so that an untouched file keeps it.
  options.title = tags.find({"title"}).value_or(QFileInfo(path).completeBaseName());
  options.artist = tags.find({"artist"});
  options.album = tags.find({"album"});
  options.albumArtist = tags.find({"album_artist"});
  options.genre = tags.find({"genre"});
  // The standard names first; the custom ones earlier versions wrote, after them.
  options.year = tags.find({"date", "year"});
  std::tie(options.track, options.totalTrackNo) =
      splitAtSlash(tags.find({"track"}), tags.find({"tracktotal", "totaltracks"}));
  std::tie(options.tpaDiskNo, options.tpaTotalDisks) =
      splitAtSlash(tags.find({"disc", "TPA"}), tags.find({"disctotal", "totaldiscs"}));
  options.tcm = tags.find({"composer", "TCM"});
  options.comment = tags.find({"comment"});
  return options;
}
