#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

// The choices the tools offer: each table maps the text stored in an options record to the row
// its picker shows. Tables keep their insertion order (the order of the menus), are built at
// first use and never change.
template <class Entry>
class ValueTable {
 public:
  using Row = std::pair<QString, Entry>;

  ValueTable(std::initializer_list<Row> rows) : _rows(rows) {}

  // The row of `key`, or nullptr when the table has none.
  const Entry* find(const QString& key) const {
    for (const Row& row : _rows) {
      if (row.first == key) return &row.second;
    }
    return nullptr;
  }
  bool contains(const QString& key) const { return find(key) != nullptr; }
  QStringList keys() const {
    QStringList out;
    for (const Row& row : _rows) out << row.first;
    return out;
  }
  std::size_t size() const { return _rows.size(); }
  typename std::vector<Row>::const_iterator begin() const { return _rows.begin(); }
  typename std::vector<Row>::const_iterator end() const { return _rows.end(); }

 private:
  std::vector<Row> _rows;
};

struct VideoFormatEntry {
  QString value;         // extension without the point, or "copy"
  QString name;          // label
  QString defaultCodec;  // key of videoCodecValues (or "copy") chosen with this container
};

struct VideoCodecEntry {
  QString name;
  QString value;
  QString subtitle;
  QStringList supportedFormats;  // containers the codec is offered for, in order
};

struct RatioEntry {
  QString name;
  QVariant value;  // width / height: int for 1:1 and 2:1, double otherwise, the text "Auto" for Auto
};

struct AudioFormatEntry {
  QString value;
  QString name;
};

struct AudioRateEntry {
  QString name;
  QVariant value;  // a whole number, or the text "copy" in the first row
  QString subtitle;
};

struct WaveModeEntry {
  QString value;  // showwaves mode
  QString asset;  // picture under "assets/images/"
  QString title;
};

struct WaveTypeEntry {
  QString value;
  QString name;
};

struct ImageFormatEntry {
  QString value;
  QString name;
};

struct CompressImageFormatEntry {
  QString value;
  QString name;
  QString subtitle;
};

const ValueTable<VideoFormatEntry>& videoFormatValues();
const ValueTable<VideoCodecEntry>& videoCodecValues();
// Keyed by name. Readers that need a number take 1 for "Auto" without reading its row.
const ValueTable<RatioEntry>& videoRatioValues();
const ValueTable<AudioFormatEntry>& audioFormatValues();
// Keyed by the value written as decimal text ("copy", "44100").
const ValueTable<AudioRateEntry>& audioSampleRateValues();
const ValueTable<AudioRateEntry>& audioBitrateValues();
const ValueTable<WaveModeEntry>& waveModes();
const ValueTable<WaveTypeEntry>& waveType();
const ValueTable<ImageFormatEntry>& imageFormats();
// The picker puts its own "copy" item ("Same as input") before these rows.
const ValueTable<CompressImageFormatEntry>& bestForCompressimageFormats();
