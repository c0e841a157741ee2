#include "screens/audio/metadata_form_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QRegularExpression>

#include "providers/tools/audio/audio_metadata_tasks.h"
#include "utils/option_bounds.h"

MetadataFormController::MetadataFormController(AudioMetadataOptions& record, bool albumFieldsOnly, QString inputPath)
    : _record(record), _albumFieldsOnly(albumFieldsOnly), _inputPath(std::move(inputPath)) {}

QList<MetadataFormController::Row> MetadataFormController::rows() const {
  QList<Row> rows;
  if (!_albumFieldsOnly) {
    rows << Row{QStringLiteral("Title"), Field::title, std::nullopt, 1};
    rows << Row{QStringLiteral("Artist"), Field::artist, std::nullopt, 1};
  }
  rows << Row{QStringLiteral("Album"), Field::album, std::nullopt, 1};
  rows << Row{QStringLiteral("Album Artist"), Field::albumArtist, std::nullopt, 1};
  rows << Row{QStringLiteral("Genre"), Field::genre, std::nullopt, 1};
  rows << Row{QStringLiteral("Year"), Field::year, std::nullopt, 1};
  if (!_albumFieldsOnly) {
    rows << Row{QStringLiteral("Track No"), Field::track, Field::totalTrackNo, 1};
    rows << Row{QStringLiteral("Disk No"), Field::tpaDiskNo, Field::tpaTotalDisks, 1};
  }
  rows << Row{QStringLiteral("Composers"), Field::tcm, std::nullopt, 1};
  rows << Row{QStringLiteral("Comments"), Field::comment, std::nullopt, 4};
  return rows;
}

bool MetadataFormController::isNumberField(Field field) {
  return field == Field::track || field == Field::totalTrackNo || field == Field::tpaDiskNo ||
         field == Field::tpaTotalDisks;
}

std::optional<QString>& MetadataFormController::slot(Field field) const {
  switch (field) {
    case Field::title:
      return _record.title;
    case Field::artist:
      return _record.artist;
    case Field::album:
      return _record.album;
    case Field::albumArtist:
      return _record.albumArtist;
    case Field::genre:
      return _record.genre;
    case Field::year:
      return _record.year;
    case Field::track:
      return _record.track;
    case Field::totalTrackNo:
      return _record.totalTrackNo;
    case Field::tpaDiskNo:
      return _record.tpaDiskNo;
    case Field::tpaTotalDisks:
      return _record.tpaTotalDisks;
    case Field::tcm:
      return _record.tcm;
    case Field::comment:
      return _record.comment;
  }
  return _record.comment;
}

std::optional<QString> MetadataFormController::value(Field field) const { return slot(field); }

void MetadataFormController::setText(Field field, const QString& text) {
  _changed.insert(field);
  slot(field) = text;
}

bool MetadataFormController::isNumberText(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
  return number.match(text).hasMatch();
}

bool MetadataFormController::isNumberOnTheWay(const QString& text) {
  static const QRegularExpression begun(QStringLiteral("^-?\\d*(\\.\\d*)?$"));
  return begun.match(text).hasMatch();
}

std::optional<MetadataFormController::Field> MetadataFormController::totalOf(Field field) {
  if (field == Field::track) return Field::totalTrackNo;
  if (field == Field::tpaDiskNo) return Field::tpaTotalDisks;
  return std::nullopt;
}

std::optional<MetadataFormController::Field> MetadataFormController::numberOf(Field total) {
  if (total == Field::totalTrackNo) return Field::track;
  if (total == Field::tpaTotalDisks) return Field::tpaDiskNo;
  return std::nullopt;
}

QString MetadataFormController::editNumber(Field field, const QString& text) {
  if (!isNumberOnTheWay(text)) {
    const auto shown = _shown.find(field);
    return shown != _shown.end() ? shown->second : slot(field).value_or(QString());
  }
  _changed.insert(field);
  // A minus or a point on its way to a number stays in the field ("-" before "-5"); the record
  // holds numbers only.
  _shown[field] = text;
  slot(field) = isNumberText(text) ? text : QString();
  return text;
}

namespace {

// A number text of the record as a count within `range`. A tag may hold any length of digits
// (ffmpeg writes a total of 99999999999999999999 as read): the number is compared while it is a
// double, so no cast ever meets a value past the range.
int metadataCountWithin(const QString& text, WholeRange range) {
  const double whole = std::trunc(text.toDouble());
  if (!(whole > range.least)) return range.least;  // a NaN too
  if (whole >= range.most) return range.most;
  return static_cast<int>(whole);
}

}  // namespace

QString MetadataFormController::leaveNumber(Field field) {
  std::optional<QString>& text = slot(field);
  // A tag as the file holds it is the user's until they change it: a form tabbed through saves
  // the file's own tags.
  if (!_changed.contains(field)) return text.value_or(QString());
  // From here on the field shows what the record holds.
  _shown.erase(field);
  if (const auto other = totalOf(field) ? totalOf(field) : numberOf(field)) _shown.erase(*other);
  if (!text || !isNumberText(*text)) {
    // Left with no number in it: the year keeps any text (a date), a count is emptied.
    if (text && field != Field::year) text = QString();
    return text.value_or(QString());
  }
  constexpr WholeRange range = OptionBounds::kTagCount;
  int number = metadataCountWithin(*text, range);
  // A number stays within its total; a total lowered below its number takes the number down.
  if (const auto total = totalOf(field); total && slot(*total) && isNumberText(*slot(*total))) {
    number = std::min(number, metadataCountWithin(*slot(*total), range));
  }
  text = QString::number(number);
  if (const auto counted = numberOf(field); counted && slot(*counted) && isNumberText(*slot(*counted)) &&
                                            slot(*counted)->toDouble() > number) {
    slot(*counted) = QString::number(number);
  }
  return *text;
}

bool MetadataFormController::canChangeArtwork() const {
  return _inputPath.isEmpty() || AudioMetadataTasks::canCarryArtwork(_inputPath);
}

QString MetadataFormController::artworkRefusedText() const {
  return canChangeArtwork() ? QString() : AudioMetadataTasks::artworkRefusedText(_inputPath);
}

void MetadataFormController::setArtwork(const QString& path) {
  if (!canChangeArtwork() || path.isEmpty()) return;
  _record.artworkPath = path;
}

void MetadataFormController::removeArtwork() {
  _record.artworkPath = QString::fromLatin1(AudioMetadataTasks::kRemovedArtwork);
}

std::optional<QString> MetadataFormController::previewPath() const {
  if (!_record.artworkPath || *_record.artworkPath == QLatin1String(AudioMetadataTasks::kRemovedArtwork)) {
    return std::nullopt;
  }
  return _record.artworkPath;
}
