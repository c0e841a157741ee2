#pragma once

#include <memory>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

class SettingsBox;

// The settings store: typed values (booleans and texts, kept apart) under text keys. Reads come
// from memory; each put or remove is written to disk before its completion resolves, and
// completions resolve in the order the writes were issued. A failed write keeps the previous
// value in memory and on disk, and fails its completion.
class BoxStorageImplementation {
 public:
  explicit BoxStorageImplementation(std::shared_ptr<SettingsBox> box);

  // The value under `key` (a bool or a QString), or a null QVariant when the key is absent.
  QVariant get(const QString& key) const;
  // `value` must hold a bool or a text; any other type fails the completion.
  QCoro::Task<void> put(QString key, QVariant value);
  // Removing an absent key does nothing and succeeds.
  QCoro::Task<void> remove(QString key);
  QList<QVariant> values() const;
  QMap<QString, QVariant> entries() const;

 private:
  std::shared_ptr<SettingsBox> _box;
};
