#pragma once

#include <QPointer>
#include <QWidget>

// The home window's frame: the sidebar 200 wide over the window's full height (insets 4, 30, 4,
// 0: the window buttons sit above it), and the current page in all the rest, on the set's
// background (a larger window gives the page more room, not a blank band beside it). The whole
// window shows the set's window colour at 80 %.
class MyScaffold : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSidebarWidth = 200;

  MyScaffold(QWidget* sidebar, QWidget* page, QWidget* parent = nullptr);

  // A new page (the old one is deleted unless it is the same).
  void setPage(QWidget* page);
  QWidget* sidebar() const { return _sidebar; }
  QWidget* page() const { return _page; }
  QWidget* sidebarBox() const { return _sidebarBox; }
  QWidget* pageBox() const { return _pageBox; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  QPointer<QWidget> _sidebar;
  QPointer<QWidget> _page;
  QWidget* _sidebarBox;
  QWidget* _pageBox;
};
