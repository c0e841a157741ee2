#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

// A fresh application-support folder for one test: XDG_DATA_HOME points into a new temporary
// folder while the object lives, so the data folder "<it>/Tervik/data" starts empty.
class AppFolder {
 public:
  AppFolder();
  ~AppFolder();
  AppFolder(const AppFolder&) = delete;
  AppFolder& operator=(const AppFolder&) = delete;

  // The application-support folder (what XDG_DATA_HOME names).
  QString appSupport() const;
  // "<appSupport>/Tervik/data"
  QString dataFolder() const;
  // A scratch folder beside it for the test's own files.
  QString scratch() const;

 private:
  QTemporaryDir _dir;
  QByteArray _previous;
  bool _hadPrevious = false;
};

// Writes `contents` to `path`, making the folders on the way; true when it was written.
bool writeFile(const QString& path, const QByteArray& contents = {});

}  // namespace test_support
