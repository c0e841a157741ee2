#pragma once

#include <QWidget>

class HoverIconButton;
class OutputListController;
class TaskFromPopup;
class TextLabel;

// The bar above the history, pinned once scrolled up to it: the heading ("Recent" or
// "Selected items (n)"), the tool filter, the delete button while rows are ticked, and the
// select-all button. It shows the controller's state and forwards clicks to it.
class HistoryBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 56;

  explicit HistoryBar(OutputListController* controller, QWidget* parent = nullptr);

  void refresh();

  TextLabel* heading() const { return _heading; }
  TaskFromPopup* filterPopup() const { return _filter; }
  HoverIconButton* deleteButton() const { return _delete; }
  HoverIconButton* selectAllButton() const { return _selectAll; }

  QSize sizeHint() const override { return QSize(400, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OutputListController* _controller;
  TextLabel* _heading;
  TaskFromPopup* _filter;
  HoverIconButton* _delete;
  HoverIconButton* _selectAll;
};
