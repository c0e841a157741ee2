#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "utils/value_tables.h"
#include "widgets/popup_menus/value_menu.h"

// What the bit-rate and sample-rate menus share: the face reads the current row's name, the
// menu lists name over subtitle, and the chosen row's value goes on as text ("copy", "128").
// For the merger, "copy" means the highest value among the inputs and reads "Auto". A caller
// may list only some of the table's keys (`offered`, in table order; empty: every row).
class AudioRatePopup : public ValueMenu {
  Q_OBJECT

 public:
  static constexpr const char* kMergerCopyName = "Auto";
  static constexpr const char* kMergerCopySubtitle = "Highest value from the input files";

  // The face text of `value` in `table`.
  static QString nameOf(const ValueTable<AudioRateEntry>& table, const QString& value, bool forMerger);

  // Lists only `offered` from now on (another format's rates; empty: every row).
  void offer(const QStringList& offered);

 protected:
  AudioRatePopup(const ValueTable<AudioRateEntry>& table, const QString& value,
                 std::function<void(const QString&)> onChanged, bool compact, bool forMerger,
                 const QStringList& offered, QWidget* parent);

 private:
  static QList<Row> rowsFor(const ValueTable<AudioRateEntry>& table, bool forMerger, const QStringList& offered);

  const ValueTable<AudioRateEntry>& _table;
  bool _forMerger;
};
