#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class MySliverNavigationBar;
class PageActionButton;
class SliverScrollView;
class TextLabel;
class VideoFileDropperWrapper;

// The frame every tool page shares: the whole page takes dropped files and folders; one
// scrolling area holds the collapsing large-title bar (title and subtitle), the option rows, the
// pinned header of the input list and the list, with 100 of space at the end; a bar at the
// bottom that does not scroll holds the action button. A page makes its frame once and hands it
// new parameters on every rebuild, so the scroll position and the bar's state survive.
class MyPage : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    std::function<void(const QStringList& paths)> onFilesDropped;
    QString title;
    QString subtitle;
    QString actionLabel;
    std::function<void()> onAction;
    QList<QWidget*> options;  // the tool's option rows, top to bottom; may be empty
    QWidget* header = nullptr;  // the input list header (pinned)
    QWidget* list = nullptr;  // the input list
    bool actionDisabled = false;  // the button's look only
  };

  // The inset of the content column (options and list) from the left and the right.
  static constexpr double kContentInset = 30.1;
  static constexpr int kOptionsGap = 20;
  static constexpr int kListGap = 10;
  static constexpr int kEndGap = 100;

  explicit MyPage(Params params, QWidget* parent = nullptr);

  // A rebuild. The page owns the parts it is given; a part not handed in again is deleted, one
  // handed in again keeps its state.
  void setParams(Params params);
  // New option rows, the rest kept as it is.
  void setOptions(QList<QWidget*> options);

  VideoFileDropperWrapper* dropWrapper() const { return _wrapper; }
  SliverScrollView* scrollView() const { return _scroll; }
  MySliverNavigationBar* navigationBar() const { return _bar; }
  TextLabel* titleLabel() const { return _title; }
  TextLabel* subtitleLabel() const { return _subtitle; }
  QWidget* optionsColumn() const { return _optionsColumn; }
  // The option rows shown, top to bottom.
  QList<QWidget*> options() const;
  QWidget* header() const { return _header; }
  QWidget* list() const { return _list; }
  QWidget* bottomBar() const { return _bottomBar; }
  PageActionButton* actionButton() const { return _actionButton; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyBorder();
  void placeOptions();
  void placeParts();

  Params _params;
  VideoFileDropperWrapper* _wrapper;
  SliverScrollView* _scroll;
  MySliverNavigationBar* _bar;
  TextLabel* _title;
  TextLabel* _subtitle;
  QWidget* _optionsColumn;
  QList<QPointer<QWidget>> _options;
  QPointer<QWidget> _header;
  QPointer<QWidget> _list;
  QWidget* _bottomBar;
  PageActionButton* _actionButton;
};
