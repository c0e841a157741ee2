#include "utils/cache/box_storage_implementation.h"

#include <utility>

#include "utils/cache/settings_box.h"

BoxStorageImplementation::BoxStorageImplementation(std::shared_ptr<SettingsBox> box) : _box(std::move(box)) {}

QVariant BoxStorageImplementation::get(const QString& key) const { return _box->get(key); }

// The write happens before the first suspension, so writes reach the disk, and their
// completions resolve, in the order they were issued.
QCoro::Task<void> BoxStorageImplementation::put(QString key, QVariant value) {
  _box->put(key, value);
  co_return;
}

QCoro::Task<void> BoxStorageImplementation::remove(QString key) {
  _box->remove(key);
  co_return;
}

QList<QVariant> BoxStorageImplementation::values() const {
  QList<QVariant> out;
  for (const auto& [key, value] : _box->entries()) out.append(value);
  return out;
}

QMap<QString, QVariant> BoxStorageImplementation::entries() const {
  QMap<QString, QVariant> out;
  for (const auto& [key, value] : _box->entries()) out.insert(key, value);
  return out;
}
