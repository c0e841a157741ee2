#pragma once

#include <chrono>

#include <QPointer>
#include <QWidget>

class AppDatabase;
class ActivityIndicator;
class EmptyHistoryCard;
class HistoryBar;
class HistoryList;
class MySliverNavigationBar;
class OutputListController;
class OutputSections;
class RefreshNotifier;
class SliverScrollView;
class TaskProviderBase;

// The outputs page (screen id "output"): in one scroll view under the large-title bar, the
// running task, the queue, the failed and cancelled tasks of this run, then the pinned history
// bar and the stored history, loaded ten at a time as the view reaches its end. The state and
// its rules live in OutputListController; this view shows them and forwards the user's input.
// Each page starts afresh: empty list, first page, every tool, nothing selected.
class OutputListPage : public QWidget {
  Q_OBJECT

 public:
  // The state holder above `parent`, the run's database and its refresh counter.
  explicit OutputListPage(QWidget* parent = nullptr);
  OutputListPage(TaskProviderBase* provider, AppDatabase& database, RefreshNotifier* refreshNotifier,
                 std::chrono::milliseconds pageDelay, QWidget* parent = nullptr);

  OutputListController* controller() const { return _controller; }
  SliverScrollView* scrollView() const { return _scroll; }
  MySliverNavigationBar* navigationBar() const { return _bar; }
  OutputSections* sections() const { return _sections; }
  HistoryBar* historyBar() const { return _historyBar; }
  HistoryList* historyList() const { return _list; }
  EmptyHistoryCard* emptyCard() const { return _emptyCard; }
  ActivityIndicator* spinner() const { return _spinner; }

 private:
  void redraw();
  void placeEntries();
  void applyBarBorder();

  QPointer<TaskProviderBase> _provider;
  OutputListController* _controller;
  SliverScrollView* _scroll;
  MySliverNavigationBar* _bar;
  OutputSections* _sections;
  HistoryBar* _historyBar;
  EmptyHistoryCard* _emptyCard;
  HistoryList* _list;
  QWidget* _spinnerBox;
  ActivityIndicator* _spinner;
  bool _showsEmptyCard = true;
  bool _showsSpinner = false;
};
