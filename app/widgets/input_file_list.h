#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "widgets/input_file_tile.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/video_file_dropper.h"

class QTimer;

// What the input lists of every kind share. Without files the list shows the click-to-pick area of its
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

// The input list of a tool page over one kind of input record: the tiles of `files`, kept in
// step with the tool's selection (`selected`, changed in place) and the per-file actions; the
// mergers pass `onReorder` and get draggable rows. Empty, it offers the kind's "Drop or click to
// add ..." area with `allowedExtensions` (the GIF compressor gives "gif" alone), else the kind's
// extensions from the tool catalogue.
template <class Input>
class InputFileListOf : public InputFileList {
 public:
  using File = std::shared_ptr<Input>;
  using List = QList<File>;
  using Tile = InputFileTileOf<Input>;
  struct Params {
    List files;
    List* selected = nullptr;  // the tool's selection, owned by the state holder
    bool selectable = true;
    bool showStart = true;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    // Whether a file's tile offers the panel at all (unset: every tile does).
    std::function<bool(const File&)> offersPanel;
    std::function<void(const File&)> onOpenTrim;
    std::function<QWidget*(const File&)> trailingBuilder;
    std::function<QWidget*(const File&)> belowRowBuilder;
    std::function<void(const List&)> onRemove;
    std::function<void(const List&)> onStart;
    std::function<void(const QStringList& paths)> onAddFiles;
    std::function<void()> onChanged;
    std::function<void(int oldIndex, int newIndex)> onReorder;
    std::function<void(const File&)> onClearOptions;
    std::function<bool(const File&)> hasOptions;
    std::optional<QStringList> allowedExtensions;
  };

  // "Drop or click to add video files ", "... audio files ", "... image files ".
  static QString dropAreaText();

  explicit InputFileListOf(Params params, QWidget* parent = nullptr);

  // A rebuild of the page: new parameters, tiles kept by file id.
  void setParams(Params params);
  const Params& params() const { return _params; }

 protected:
  int fileCount() const override;
  QString fileIdAt(int index) const override;
  InputFileTile* createTile(int index) override;
  void updateTile(InputFileTile* tile, int index) override;
  QString dropText() const override;
  QStringList dropExtensions() const override;
  void addPicked(const QStringList& paths) override;
  bool hasReorder() const override;
  void reorder(int oldIndex, int newIndex) override;

 private:
  typename Tile::Params paramsFor(int index);
  void onTileSelect(const File& file, bool value);
  void onTileRemove(const File& file);
  void onTileStart(const File& file);
  void changed();

  Params _params;
};

using InputVideoFileList = InputFileListOf<InputVideo>;
// (Not InputAudioList: the state holder's record list type has that name.)
using InputAudioFileList = InputFileListOf<InputAudio>;
using InputImageFileList = InputFileListOf<InputImage>;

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

// A page's batch: the selection when it holds anything, else the whole list.
template <class T>
QList<T> batchOf(const QList<T>& selection, const QList<T>& inputs) {
  return selection.isEmpty() ? inputs : selection;
}

// "Select All": empty when everything is selected; otherwise the old picks first, then every
// input not yet picked, in list order.
template <class T>
QList<T> toggleSelectAll(const QList<T>& selection, const QList<T>& inputs) {
  if (selection.size() == inputs.size()) return {};
  QList<T> all;
  for (const T& input : selection) {
    if (!all.contains(input)) all << input;
  }
  for (const T& input : inputs) {
    if (!all.contains(input)) all << input;
  }
  return all;
}

}  // namespace input_list_wiring
