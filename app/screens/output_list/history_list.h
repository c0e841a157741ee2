#pragma once

#include <vector>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/sliver_scroll_view.h"

class HistoryCheckbox;
class OutputListController;
class OutputListTile;
class TaskProviderBase;

// The loaded history rows, built lazily: only rows near the viewport exist as widgets; the
// others keep their last measured height (or an estimate until first built). Each row gets the
// selection checkbox and the single-row removal.
class HistoryList : public QWidget, public SliverViewportListener {
  Q_OBJECT

 public:
  static constexpr int kEstimatedRowHeight = 80;
  // Rows further than this from the viewport are released again.
  static constexpr int kKeepExtent = 1000;

  HistoryList(OutputListController* controller, TaskProviderBase* provider, QWidget* parent = nullptr);

  // Follows the controller's list: keeps the rows still listed, drops the others, updates the
  // checkboxes.
  void sync();

  void visibleRangeChanged(int top, int bottom) override;

  int rowCount() const { return static_cast<int>(_slots.size()); }
  int builtRowCount() const;
  // The built row of `id`, or null.
  OutputListTile* tileFor(const QString& id) const;
  HistoryCheckbox* checkboxFor(const QString& id) const;
  int totalHeight() const { return _totalHeight; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Slot {
    QString id;
    int height = kEstimatedRowHeight;
    bool measured = false;
    QPointer<OutputListTile> tile;
    QPointer<HistoryCheckbox> checkbox;
  };

  void buildRow(int index);
  void releaseRow(Slot& slot);
  void placeRows();
  int measure(OutputListTile* tile) const;

  QPointer<OutputListController> _controller;
  QPointer<TaskProviderBase> _provider;
  std::vector<Slot> _slots;
  QHash<QString, int> _indexOf;
  int _totalHeight = 0;
  int _visibleTop = 0;
  int _visibleBottom = 0;
};
