/*
 * Keeps booleans and texts in memory as one JSON object and mirrors them in a file. The file is
 * read once, in open; later reads are answered from _values. A change is made on a copy, passed to
 * write, and moved into _values after write returns, so an exception on the way leaves memory as
 * it was.
 */
#include "utils/cache/settings_box.h"

#include <string>
#include <string_view>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::function<void()>& beforeCommitHook() {
  static std::function<void()> hook;
  return hook;
}

SettingsBoxError unreadable(const QString& path, const QString& reason) {
  return SettingsBoxError(QStringLiteral("The settings file \"%1\" cannot be read: %2").arg(path, reason).toStdString());
}

// Relies on the type checks in open and put: what is not a boolean here is a JSON string, and
// get<std::string> would throw for anything else.
QVariant toVariant(const Json& value) {
  if (value.is_boolean()) return QVariant(value.get<bool>());
  return QVariant(QString::fromStdString(value.get<std::string>()));
}

}  // namespace

SettingsBox::SettingsBox(QString filePath) : _filePath(std::move(filePath)) {}

SettingsBox SettingsBox::open(const QString& folder, const QString& name) {
  SettingsBox box(folder + QLatin1Char('/') + name + QStringLiteral(".json"));
  QFile file(box._filePath);
  // Nothing is created here; the file first appears with the first put.
  if (!file.exists()) return box;
  if (!file.open(QIODevice::ReadOnly)) throw unreadable(box._filePath, file.errorString());
  const QByteArray bytes = file.readAll();
  // readAll has no failure result of its own and returns what it got, so a broken read shows up
  // just in the error state.
  if (file.error() != QFileDevice::NoError) throw unreadable(box._filePath, file.errorString());

  Json contents;
  try {
    contents = json_read::parseDocument(std::string_view(bytes.constData(), bytes.size()));
  } catch (const Json::exception& e) {
    throw unreadable(box._filePath, QString::fromUtf8(e.what()));
  }
  if (!contents.is_object()) throw unreadable(box._filePath, QStringLiteral("it does not hold a JSON object"));
  // All values are checked before _values takes them, so a single number, null or nested object
  // rejects the whole file.
  for (const auto& [key, value] : contents.items()) {
    if (!value.is_boolean() && !value.is_string()) {
      throw unreadable(box._filePath,
                       QStringLiteral("the value of \"%1\" is neither a boolean nor a text")
                           .arg(QString::fromStdString(key)));
    }
  }
  box._values = std::move(contents);
  return box;
}

QVariant SettingsBox::get(const QString& key) const {
  const auto it = _values.find(key.toStdString());
  if (it == _values.end()) return {};
  return toVariant(*it);
}

bool SettingsBox::contains(const QString& key) const { return _values.contains(key.toStdString()); }

void SettingsBox::put(const QString& key, const QVariant& value) {
  Json changed = _values;
  // The exact type is tested, not whether it converts: an int 1 or a null QVariant is refused
  // rather than stored as true or an empty text.
  if (value.typeId() == QMetaType::Bool) {
    changed[key.toStdString()] = value.toBool();
  } else if (value.typeId() == QMetaType::QString) {
    changed[key.toStdString()] = value.toString().toStdString();
  } else {
    throw SettingsBoxError(
        QStringLiteral("The setting \"%1\" takes a boolean or a text, not a value of type %2")
            .arg(key, QString::fromLatin1(value.typeName() ? value.typeName() : "null"))
            .toStdString());
  }
  write(changed);
  _values = std::move(changed);
}

void SettingsBox::remove(const QString& key) {
  // Returning early spares a rewrite of the file, and a possible write failure, for a key that is
  // not there.
  if (!contains(key)) return;
  Json changed = _values;
  changed.erase(key.toStdString());
  write(changed);
  _values = std::move(changed);
}

std::vector<std::pair<QString, QVariant>> SettingsBox::entries() const {
  std::vector<std::pair<QString, QVariant>> out;
  for (const auto& [key, value] : _values.items()) out.emplace_back(QString::fromStdString(key), toVariant(value));
  return out;
}

void SettingsBox::setBeforeCommitHookForTesting(std::function<void()> hook) { beforeCommitHook() = std::move(hook); }

void SettingsBox::write(const Json& contents) const {
  auto failed = [this](const QString& reason) {
    return SettingsBoxError(
        QStringLiteral("The settings file \"%1\" cannot be written: %2").arg(_filePath, reason).toStdString());
  };
  // QSaveFile writes to a temporary file and replaces the target in commit. Leaving this method by
  // an exception before that, also one from the hook, discards the temporary file.
  QSaveFile file(_filePath);
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  const QByteArray bytes = QByteArray::fromStdString(contents.dump(2));
  // A short write counts as a failure too, not just the -1 of an error.
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw failed(reason);
  }
  if (beforeCommitHook()) beforeCommitHook()();
  if (!file.commit()) throw failed(file.errorString());
}
