#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ostrel/ostrel.h"
#include "screens/home/home_navigation.h"
#include "screens/home/opened_file_queue.h"

class HomeSidebar;
class MyScaffold;
class TaskProviderBase;

// The home window once the tools are set up: the sidebar and one page in MyScaffold, chosen
// from the navigation state of the state holder above it. Each home shell runs the start checks
// when it is made (update check, then the stored tool paths), asks for a file opened with the
// program and listens for later ones (offered one after the other), and sends the installation
// report and the queued usage records after its first frame.
class HomeScreen : public QWidget {
  Q_OBJECT

 public:
  // `parent` must lie inside the state holder's scope.
  explicit HomeScreen(QWidget* parent);
  ~HomeScreen() override;

  // Re-reads the navigation state: the sidebar, and the page when another one is due.
  void rebuild();

  QCoro::Task<void> checkLibraryIsWorking();
  QCoro::Task<void> _fileDropListener();
  // Offers `filepath` and returns at once, with what closes with the offer (null: nothing open).
  QObject* _showdialog(const QString& filepath);
  // The opened files: one dialog at a time, the next when it closes.
  OpenedFileQueue* openedFiles() const { return _openedFiles; }

  HomeSidebar* sidebar() const { return _sidebar; }
  MyScaffold* scaffold() const { return _scaffold; }
  QWidget* page() const;
  HomeNavigation::HomePage pageKind() const { return _pageKind; }

  // A new page for the navigation state.
  static QWidget* createPage(const TaskProviderBase& provider, QWidget* parent = nullptr);

 private:
  QPointer<TaskProviderBase> _provider;
  Ostrel _ostrel;
  OpenedFileQueue* _openedFiles;
  HomeSidebar* _sidebar;
  MyScaffold* _scaffold;
  HomeNavigation::HomePage _pageKind = HomeNavigation::HomePage::home;
  QString _pageKey;
};
