#include "screens/audio/metadata_form_controller.h"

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

void MetadataFormController::setText(Field field, const QString& text) { slot(field) = text; }

bool MetadataFormController::isNumberText(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
  return number.match(text).hasMatch();
}

QString MetadataFormController::editNumber(Field field, const QString& text) {
  const QString kept = isNumberText(text) ? text : QString();
  slot(field) = kept;
  return kept;
}

QString MetadataFormController::leaveNumber(Field field) {
  std::optional<QString>& text = slot(field);
  if (!text || !isNumberText(*text)) return text.value_or(QString());
  constexpr WholeRange range = OptionBounds::kTagCount;
  const double whole = std::trunc(text->toDouble());
  text = QString::number(whole <= range.least ? range.least : whole >= range.most ? range.most : int(whole));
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
