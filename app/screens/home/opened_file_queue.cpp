/*
 * Sorts opened paths into files to offer and paths to report. add() fills the waiting list and
 * starts offerNext() when nothing is on offer; after that, the destruction of each offered object
 * triggers the next round. Reports are collected separately and sent from a zero timer.
 */
#include "screens/home/opened_file_queue.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

#include "models/tool_catalogue.h"
#include "utils/helpers.h"

OpenedFileQueue::OpenedFileQueue(Offer offer, Report report, QObject* parent)
    : QObject(parent), _offer(std::move(offer)), _report(std::move(report)) {}

bool OpenedFileQueue::isMediaPath(const QString& path) {
  const QString extension = ToolCatalogue::extensionOf(path);
  return ToolCatalogue::videoExtensions().contains(extension) || ToolCatalogue::audioExtensions().contains(extension) ||
         ToolCatalogue::imageExtensions().contains(extension) || ToolCatalogue::gifExtensions().contains(extension);
}

QStringList OpenedFileQueue::mediaFilesIn(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (isMediaPath(path)) files << path;
  }
  // Compares whole paths without regard to case, so "a" comes before "B"; a plain comparison would
  // reverse them.
  std::sort(files.begin(), files.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return files;
}

void OpenedFileQueue::add(const QString& path) {
  const QFileInfo entry(path);
  if (entry.isDir()) {
    const QStringList files = mediaFilesIn(path);
    if (files.isEmpty()) {
      _emptyFolders << path;
      reportLater();
    }
    _waiting << files;
  } else if (entry.isFile() && isMediaPath(path)) {
    _waiting << path;
  } else {
    // Missing, of another kind, or no regular file (a pipe would block the probe).
    _unusable << path;
    reportLater();
  }
  // If add() is called from inside _offer, the loop already running in offerNext() picks the new
  // path up.
  if (!_offering && !isOffering()) offerNext();
}

void OpenedFileQueue::offerNext() {
  // Goes on past files whose offer returned null and stops at the first one that stays open. If
  // add() has already started a new offer when the timer below fires, the loop ends at once.
  while (!_waiting.isEmpty() && !isOffering()) {
    const QString path = _waiting.takeFirst();
    _offering = true;
    QObject* offered = _offer ? _offer(path) : nullptr;
    _offering = false;
    if (!offered) continue;
    _offered = offered;
    // Queued: the offer is still tearing down when it is destroyed.
    connect(offered, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { offerNext(); }); });
  }
}

void OpenedFileQueue::reportLater() {
  // Paths of one launch arrive one by one in the same turn of the event loop: one message each.
  if (_reportDue) return;
  _reportDue = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before reporting, so a path that arrives while a message is shown can schedule a new
    // report. For the same reason std::exchange empties each list before _report runs.
    _reportDue = false;
    if (!_report) return;
    if (!_unusable.isEmpty()) {
      _report(namedFilesMessage(std::exchange(_unusable, {}), QStringLiteral("couldn't be opened"),
                                QStringLiteral("couldn't be opened")));
    }
    if (!_emptyFolders.isEmpty()) {
      _report(namedCountMessage(std::exchange(_emptyFolders, {}), QStringLiteral("folder has no media files"),
                                QStringLiteral("folders have no media files")));
    }
  });
}
