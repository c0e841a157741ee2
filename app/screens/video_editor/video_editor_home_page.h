#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/video_editor_options.h"

class ActivityIndicator;
class AppDatabase;
class CreatePlaygroundCard;
class EmptyPlaygroundsCard;
class Feedback;
class MySliverNavigationBar;
class PlaygroundsBar;
class PlaygroundsListController;
class SliverScrollView;
class TaskProviderBase;

// The home of the clip-based video editor ("videoEditor"): the card that creates a playground
// and the saved playgrounds, newest first, in pages of 10, with open, select and delete. The
// editor page itself comes through PlaygroundEditorOpener.
class VideoEditorHomePage : public QWidget {
  Q_OBJECT

 public:
  explicit VideoEditorHomePage(QWidget* parent = nullptr);
  VideoEditorHomePage(TaskProviderBase* provider, AppDatabase& database, std::shared_ptr<Feedback> feedback,
                      std::chrono::milliseconds pageDelay, QWidget* parent = nullptr);

  PlaygroundsListController* controller() const { return _controller; }
  SliverScrollView* scrollView() const { return _scroll; }
  PlaygroundsBar* bar() const { return _bar; }
  CreatePlaygroundCard* createCard() const { return _createCard; }

  // "Open" of a row: "Files not found!" when a source file is missing, else the editor.
  void openPlayground(const VideoEditorOptions& document);
  // The card: the editor over a new playground.
  void createPlayground();

 private:
  void _redraw();
  void _placeEntries();
  void _syncRows();
  void _openEditor(std::optional<VideoEditorOptions> document);
  QCoro::Task<void> _exported(QPointer<QWidget> editorPage, VideoEditorOptions document);

  TaskProviderBase* _provider;
  std::shared_ptr<Feedback> _feedback;
  PlaygroundsListController* _controller = nullptr;
  MySliverNavigationBar* _navigationBar = nullptr;
  SliverScrollView* _scroll = nullptr;
  CreatePlaygroundCard* _createCard = nullptr;
  PlaygroundsBar* _bar = nullptr;
  EmptyPlaygroundsCard* _emptyCard = nullptr;
  QWidget* _rows = nullptr;
  QWidget* _spinnerBox = nullptr;
  bool _showsEmptyCard = false;
  bool _showsSpinner = false;
};
