#pragma once

#include <chrono>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/video_editor_options.h"

class AppDatabase;
class Feedback;
class QWidget;

// The list of saved playgrounds without widgets: pages of 10 newest first, merging the newest
// page after an edit, the selection with its select-all mode, and deletions.
class PlaygroundsListController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPageDelay{500};

  PlaygroundsListController(AppDatabase& database, std::shared_ptr<Feedback> feedback,
                            std::chrono::milliseconds pageDelay = kPageDelay, QObject* parent = nullptr);

  int page = 0;
  int offset = 0;
  int totalCount = 0;
  QList<VideoEditorOptions> loadedPlaygrounds;
  bool isLoading = false;
  QStringList selectedIds;
  QStringList deselectedIds;
  bool isAllSelected = false;

  // The next page, after the page delay; ignored while loading. A failure (a document that
  // cannot be read included) leaves the list as it was.
  QCoro::Task<void> getHistory();
  // Merges the newest page in front of the list (an updated playground moves to the top).
  QCoro::Task<void> fetchNewOne();
  // The page scrolled to `value` of `maximum`: the next page loads at the very end.
  void onScrollPositionChanged(int value, int maximum);

  bool isTicked(const QString& id) const;
  // `ticked` is what the checkbox showed.
  void toggleRowSelection(const QString& id, bool ticked);
  void toggleSelectAll(bool on);
  // "Recent playgrounds" or "Selected items (n)".
  QString heading() const;

  // The database first: rows leave the list only once they left the database; a failure is
  // reported, shown over `context` and leaves list and selection as they were.
  QCoro::Task<void> deleteSelectedRows(QWidget* context);
  QCoro::Task<void> deleteRow(QString id, QWidget* context);

  // The first clip whose source file is missing, or none.
  static std::optional<QString> missingFile(const VideoEditorOptions& document);

 signals:
  void changed();

 private:
  void _merge(const QList<VideoEditorOptions>& newest);
  void _failed(QWidget* context);

  AppDatabase& _database;
  std::shared_ptr<Feedback> _feedback;
  std::chrono::milliseconds _pageDelay;
};
