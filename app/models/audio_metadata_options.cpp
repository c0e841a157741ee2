#include "models/audio_metadata_options.h"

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
  add("year", year);
  add("TCM", tcm);
  add("comment", comment);
  if (track && totalTrackNo) props.emplace_back(QStringLiteral("track"), *track + QLatin1Char('/') + *totalTrackNo);
  if (tpaDiskNo && tpaTotalDisks) {
    props.emplace_back(QStringLiteral("TPA"), *tpaDiskNo + QLatin1Char('/') + *tpaTotalDisks);
  }
  return props;
}

namespace {

std::optional<QString> tagText(const Json& tags, const char* key) {
  if (!tags.is_object()) return std::nullopt;
  const auto found = tags.find(key);
  if (found == tags.end()) return std::nullopt;
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  if (found->is_number()) return QString::fromStdString(found->dump());
  return std::nullopt;
}

// "3/12" -> "3" and "12"; "3" -> "3" and nothing.
std::pair<std::optional<QString>, std::optional<QString>> splitAtSlash(const std::optional<QString>& tag) {
  if (!tag) return {std::nullopt, std::nullopt};
  const QStringList parts = tag->split(QLatin1Char('/'));
  return {parts.value(0), parts.size() > 1 ? std::optional<QString>(parts[1]) : std::nullopt};
}

}  // namespace

AudioMetadataOptions AudioMetadataOptions::fromProbe(const MediaInformation& info, const QString& path) {
  const Json& tags = info.fileFormatInfo.tags;
  AudioMetadataOptions options;
  options.title = QFileInfo(path).completeBaseName();
  options.artist = tagText(tags, "artist");
  options.album = tagText(tags, "album");
  options.albumArtist = tagText(tags, "album_artist");
  options.genre = tagText(tags, "genre");
  options.year = tagText(tags, "year");
  std::tie(options.track, options.totalTrackNo) = splitAtSlash(tagText(tags, "track"));
  std::tie(options.tpaDiskNo, options.tpaTotalDisks) = splitAtSlash(tagText(tags, "TPA"));
  options.tcm = tagText(tags, "TCM");
  options.comment = tagText(tags, "comment");
  return options;
}
