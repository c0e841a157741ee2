/*
 * Builds the face text and the rows of a rate menu from one table. Both paths replace the name of
 * the "copy" row for the merger, so face and list agree.
 */
#include "widgets/popup_menus/audio_rate_popup.h"

namespace {

bool isCopy(const AudioRateEntry& row) { return row.value.toString() == QLatin1String("copy"); }

}  // namespace

// The table is held by reference, in the face callback as well as in the member, so it must
// outlive the menu.
AudioRatePopup::AudioRatePopup(const ValueTable<AudioRateEntry>& table, const QString& value,
                               std::function<void(const QString&)> onChanged, bool compact, bool forMerger,
                               const QStringList& offered, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = nameOf(table, value, forMerger),
                 .faceTextOf = [&table, forMerger](const QString& v) { return nameOf(table, v, forMerger); },
                 .rows = rowsFor(table, forMerger, offered),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .faceSize = 13},
                parent),
      _table(table),
      _forMerger(forMerger) {}

// Rebuilds the rows from the full table, so a narrower list can later widen again.
void AudioRatePopup::offer(const QStringList& offered) { setRows(rowsFor(_table, _forMerger, offered)); }

QString AudioRatePopup::nameOf(const ValueTable<AudioRateEntry>& table, const QString& value, bool forMerger) {
  const AudioRateEntry* row = table.find(value);
  if (!row) return value;
  if (forMerger && isCopy(*row)) return QString::fromLatin1(kMergerCopyName);
  return row->name;
}

QList<ValueMenu::Row> AudioRatePopup::rowsFor(const ValueTable<AudioRateEntry>& table, bool forMerger,
                                              const QStringList& offered) {
  QList<Row> rows;
  for (const auto& [key, row] : table) {
    // The filter compares table keys and applies to "copy" too: a non-empty list without that key
    // drops the row.
    if (!offered.isEmpty() && !offered.contains(key)) continue;
    if (forMerger && isCopy(row)) {
      rows << Row{row.value.toString(), QString::fromLatin1(kMergerCopyName), QString::fromLatin1(kMergerCopySubtitle)};
    } else {
      rows << Row{row.value.toString(), row.name, row.subtitle};
    }
  }
  return rows;
}
