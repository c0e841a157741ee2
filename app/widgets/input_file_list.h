#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "widgets/sliver_scroll_view.h"
#include "widgets/video_file_dropper.h"

class InputFileTile;
class QTimer;

// What the three input lists share. Without files the list shows the click-to-pick area of its
// kind. Otherwise one tile per file, keyed by the file's id so a tile (and its open panel)
// follows its file; tiles are built only once they come near the visible part of the page and
// are kept from then on. With a reorder callback every row is a drag source: pressing anywhere
// on a row and moving lifts it at once; near the top or the bottom of the visible area the page
// scrolls by itself; the drop reports the old index and the new one counted in the order before
// the move, and changes nothing itself.
class InputFileList : public QWidget, public SliverViewportListener {
  Q_OBJECT

 public:
  // Rows not built yet count this high until they are.
  static constexpr int kEstimatedRowHeight = 80;
  // One auto-scroll step every 20 ms (the velocity factor 50).
  static constexpr int kAutoScrollIntervalMs = 20;

  bool showsDropArea() const;
  VideoFileDropper* dropArea() const { return _dropArea; }
  bool isReorderable() const { return hasReorder(); }
  int rowCount() const { return static_cast<int>(_rows.size()); }
  int builtRowCount() const;
  // The tile of row `index`, or null while it is not built.
  InputFileTile* tileAt(int index) const;
  InputFileTile* tileFor(const QString& id) const;

  // The new index a drag reports: the row taken from `oldIndex` dropped below `insertion` of the
  // other rows, counted in the order before the move (a row moved down reports one more than
  // its final place).
  static int reorderNewIndex(int oldIndex, int insertion);

  bool isDragging() const { return _dragIndex >= 0; }
  int dragInsertion() const { return _insertion; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void visibleRangeChanged(int top, int bottom) override;

 protected:
  explicit InputFileList(QWidget* parent);

  virtual int fileCount() const = 0;
  virtual QString fileIdAt(int index) const = 0;
  virtual InputFileTile* createTile(int index) = 0;
  virtual void updateTile(InputFileTile* tile, int index) = 0;
  virtual QString dropText() const = 0;
  virtual QStringList dropExtensions() const = 0;
  virtual void addPicked(const QStringList& paths) = 0;
  virtual bool hasReorder() const = 0;
  virtual void reorder(int oldIndex, int newIndex) = 0;

  // After new parameters: the drop area or the rows, tiles matched to files by id.
  void sync();
  // After a tile's action: every built tile takes its parameters again.
  void redraw();
  int indexOfId(const QString& id) const;

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Row {
    QString id;
    QPointer<InputFileTile> tile;
  };

  int rowHeight(const Row& row, int width) const;
  int estimatedHeight() const;
  void layoutRows();
  void buildVisibleRows();
  void watchForDrag(QWidget* widget);
  int rowOf(QObject* object) const;
  void startDrag(const QPoint& globalPos);
  void moveDrag(const QPoint& globalPos);
  void endDrag();
  void autoScroll();
  int insertionFor(int centreY) const;

  std::vector<Row> _rows;
  QPointer<VideoFileDropper> _dropArea;
  int _visibleTop = 0;
  int _visibleBottom = 0;
  bool _building = false;
  // Dragging.
  int _pressIndex = -1;
  QPoint _pressGlobal;
  int _dragIndex = -1;
  int _insertion = -1;
  int _dragHeight = 0;
  int _grabOffset = 0;
  QPoint _lastGlobal;
  QPointer<QWidget> _lifted;
  QTimer* _autoScroll;
};

namespace input_list_wiring {

template <class T>
bool holds(const QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& file) {
  return std::any_of(list.begin(), list.end(), [&](const std::shared_ptr<T>& item) { return item.get() == file.get(); });
}

// Removes the first entry that is `file` itself (records are compared by identity).
template <class T>
void removeFirst(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& file) {
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<T>& item) { return item.get() == file.get(); });
  if (it != list.end()) list.erase(it);
}

// A ticked box appends the file to the selection, an unticked one removes it.
template <class T>
void select(QList<std::shared_ptr<T>>& selected, const std::shared_ptr<T>& file, bool value) {
  if (value) {
    selected.append(file);
  } else {
    removeFirst(selected, file);
  }
}

// What a page does with a drop: the record leaves the old index and goes in at the new one,
// less one when the new index is greater than the old.
template <class T>
void moveByReorder(QList<T>& list, int oldIndex, int newIndex) {
  if (oldIndex < 0 || oldIndex >= list.size()) return;
  T item = list.takeAt(oldIndex);
  if (newIndex > oldIndex) --newIndex;
  list.insert(std::clamp<qsizetype>(newIndex, 0, list.size()), std::move(item));
}

}  // namespace input_list_wiring
