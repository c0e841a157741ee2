#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QStringList>

// The files opened with the program, offered one after the other: the next one when the offer
// of the one before is closed. A folder stands for the media files under it (in name order); a
// path that is no media file, a folder without any and a path that does not exist are reported
// by name, several that arrive together in one message.
class OpenedFileQueue : public QObject {
  Q_OBJECT

 public:
  // Offers a file; returns the object whose destruction closes the offer, or null when nothing
  // stays open (the next file follows at once).
  using Offer = std::function<QObject*(const QString& path)>;
  // Shows a message to the user.
  using Report = std::function<void(const QString& message)>;

  OpenedFileQueue(Offer offer, Report report, QObject* parent = nullptr);

  // Takes one opened path (a file or a folder).
  void add(const QString& path);

  // The files still waiting, in order (the one offered is not among them).
  const QStringList& waiting() const { return _waiting; }
  bool isOffering() const { return !_offered.isNull(); }

  // Whether a file of this name is one the program opens: a video, audio, image or GIF
  // extension of the tool pages.
  static bool isMediaPath(const QString& path);
  // The media files under `folder`, at any depth, in name order; links are not followed.
  static QStringList mediaFilesIn(const QString& folder);

 private:
  void offerNext();
  void reportLater();

  Offer _offer;
  Report _report;
  QStringList _waiting;
  QPointer<QObject> _offered;
  bool _offering = false;  // inside _offer: a file added meanwhile waits for its turn
  QStringList _unusable;
  QStringList _emptyFolders;
  bool _reportDue = false;
};
