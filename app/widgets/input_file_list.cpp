/*
 * Places one row per input file by hand, without a QLayout, and builds a row's tile when it nears
 * the visible part of the page. New parameters pass through sync(), which matches old tiles to
 * files by id; layoutRows() then positions them and buildVisibleRows() adds missing ones. The
 * event filter notes a press on a tile, a move lifts the row, and the list holds the mouse until
 * endDrag() reports the indices. The template part turns the page's callbacks into tile parameters
 * and allows for a callback replacing the parameters or deleting the list while it runs.
 */
#include "widgets/input_file_list.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "models/tool_catalogue.h"
#include "providers/theme_provider.h"
#include "widgets/input_file_tile.h"
#include "widgets/video_file_dropper.h"

namespace {

// The lifted copy of a dragged row, drawn above the page on the set's surface so that it is
// opaque while it moves.
class LiftedRow : public QWidget {
 public:
  LiftedRow(QWidget* window, QPixmap picture) : QWidget(window), _picture(std::move(picture)) {
    // The copy lies under the pointer; without this it would be the widget that mouse events hit.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("liftedRow"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).surface);
    p.drawPixmap(0, 0, _picture);
  }

 private:
  QPixmap _picture;
};

}  // namespace

InputFileList::InputFileList(QWidget* parent) : QWidget(parent), _autoScroll(new QTimer(this)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Makes a parent layout ask heightForWidth(), since the tiles' heights depend on the width.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  _autoScroll->setInterval(kAutoScrollIntervalMs);
  connect(_autoScroll, &QTimer::timeout, this, &InputFileList::autoScroll);
}

// `insertion` counts the other rows, so a place below the old one is one short of the full order.
// Row 1 dropped at insertion 1 gives 1, which is no move; at insertion 2 it gives 3, which
// moveByReorder() lowers to 2 once the row is taken out.
int InputFileList::reorderNewIndex(int oldIndex, int insertion) {
  return insertion <= oldIndex ? insertion : insertion + 1;
}

bool InputFileList::showsDropArea() const { return _dropArea && !_dropArea->isHidden(); }

int InputFileList::builtRowCount() const {
  return static_cast<int>(std::count_if(_rows.begin(), _rows.end(), [](const Row& row) { return row.tile; }));
}

InputFileTile* InputFileList::tileAt(int index) const {
  if (index < 0 || index >= rowCount()) return nullptr;
  return _rows[static_cast<std::size_t>(index)].tile;
}

InputFileTile* InputFileList::tileFor(const QString& id) const { return tileAt(indexOfId(id)); }

int InputFileList::indexOfId(const QString& id) const {
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

void InputFileList::sync() {
  // Has to come before the rows are replaced: endDrag() finds the hidden tile through _dragIndex,
  // which refers to the old rows.
  if (isDragging()) endDrag();
  const int count = fileCount();
  // Tiles whose file is still listed are kept (with their open panel); the others go.
  std::vector<Row> old = std::move(_rows);
  // A moved-from vector has unspecified content, so it is emptied explicitly.
  _rows.clear();
  for (int i = 0; i < count; ++i) {
    Row row{fileIdAt(i), {}};
    for (Row& candidate : old) {
      if (candidate.tile && candidate.id == row.id) {
        row.tile = candidate.tile;
        // Hands each tile out once: a second file with the same id cannot get it again, and the
        // loop below removes just the tiles left over.
        candidate.tile = nullptr;
        break;
      }
    }
    if (row.tile) updateTile(row.tile, i);
    _rows.push_back(row);
  }
  for (Row& gone : old) {
    if (!gone.tile) continue;
    // It may be the tile whose button led here: it goes once that tap is over.
    gone.tile->hide();
    gone.tile->deleteLater();
  }

  if (count == 0) {
    // Made on the first empty list, then shown and hidden. Its handler goes through addPicked(),
    // so a later pick reaches the onAddFiles of the current parameters.
    if (!_dropArea) {
      _dropArea = new VideoFileDropper([this](const QStringList& paths) { addPicked(paths); }, dropText(),
                                       dropExtensions(), this);
    }
    _dropArea->show();
  } else if (_dropArea) {
    _dropArea->hide();
  }
  layoutRows();
  buildVisibleRows();
  updateGeometry();
}

// Relies on row i standing for file i, which holds because setParams() changes the files and then
// rebuilds the rows through sync(). Rows without a tile need nothing: they read the parameters
// when they are built.
void InputFileList::redraw() {
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].tile) updateTile(_rows[i].tile, static_cast<int>(i));
  }
  layoutRows();
  updateGeometry();
}

// The mean of the built tiles' present heights, rounded down: 90 and 121 give 105. With no tile
// built it is 80.
int InputFileList::estimatedHeight() const {
  int built = 0;
  int total = 0;
  for (const Row& row : _rows) {
    if (!row.tile) continue;
    ++built;
    total += row.tile->height();
  }
  return built > 0 && total > 0 ? total / built : kEstimatedRowHeight;
}

int InputFileList::rowHeight(const Row& row, int width) const {
  if (!row.tile) return estimatedHeight();
  return row.tile->heightForWidth(width);
}

QSize InputFileList::sizeHint() const { return QSize(400, heightForWidth(400)); }

// The lifted row is counted like the others, so the list keeps its height during a drag;
// layoutRows() leaves a gap of that row's height instead.
int InputFileList::heightForWidth(int width) const {
  if (_rows.empty()) return _dropArea ? _dropArea->sizeHint().height() : 0;
  int total = 0;
  for (const Row& row : _rows) total += rowHeight(row, width);
  return total;
}

void InputFileList::layoutRows() {
  const int w = width();
  if (_rows.empty()) {
    if (_dropArea) _dropArea->setGeometry(0, 0, w, _dropArea->sizeHint().height());
    return;
  }
  int y = 0;
  int other = 0;
  // Four rows of 100 with row 1 lifted and _insertion 2: row 0 goes to 0, row 2 to 100, then the
  // gap opens and row 3 goes to 300. With _insertion 3 no row follows the gap, and the free space
  // is at the end.
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    const Row& row = _rows[i];
    if (static_cast<int>(i) == _dragIndex) continue;
    // While dragging, the lifted row's place opens before the `_insertion`th of the others.
    if (isDragging() && other == _insertion) y += _dragHeight;
    const int h = rowHeight(row, w);
    if (row.tile) row.tile->setGeometry(0, y, w, h);
    y += h;
    ++other;
  }
}

void InputFileList::visibleRangeChanged(int top, int bottom) {
  _visibleTop = top;
  _visibleBottom = bottom;
  buildVisibleRows();
}

// Walks down the rows, adding up measured or estimated heights, and builds those overlapping the
// visible range widened by the cache extent. With nothing built, rows of 80 and `from` at 750, row
// 8 ends at 720 and is passed over, and row 9 is the first to be built. _building turns away a
// nested call made while a tile is being created.
void InputFileList::buildVisibleRows() {
  if (_building || _rows.empty()) return;
  _building = true;
  const int w = width();
  const int from = _visibleTop - SliverScrollView::kCacheExtent;
  const int to = _visibleBottom + SliverScrollView::kCacheExtent;
  bool built = false;
  int y = 0;
  for (std::size_t i = 0; i < _rows.size() && y <= to; ++i) {
    Row& row = _rows[i];
    if (!row.tile && y + estimatedHeight() >= from) {
      InputFileTile* tile = createTile(static_cast<int>(i));
      // The parent comes first, as a parentless widget would show as a window of its own.
      // setParent() leaves the tile hidden, hence the show() below. The change of parent also
      // makes the tile look for its provider.
      tile->setParent(this);
      watchForDrag(tile);
      tile->show();
      row.tile = tile;
      built = true;
    }
    y += rowHeight(row, w);
  }
  _building = false;
  if (built) {
    layoutRows();
    updateGeometry();
  }
}

bool InputFileList::event(QEvent* event) {
  // A tile's height changed (its panel opened, a rebuild after a notification).
  if (event->type() == QEvent::LayoutRequest) {
    // Without a QLayout on the list, Qt posts a child's updateGeometry() here as a LayoutRequest,
    // so the rows have to be placed anew by hand.
    layoutRows();
    updateGeometry();
  }
  return QWidget::event(event);
}

void InputFileList::resizeEvent(QResizeEvent*) {
  layoutRows();
  // A new width changes the row heights and can bring further rows into range.
  buildVisibleRows();
}

// ---- Dragging ----

void InputFileList::watchForDrag(QWidget* widget) {
  // A press goes to the innermost widget under the pointer, so the tile's descendants need the
  // filter too. Installing it again on a widget does not add a second one.
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

// Climbs from the pressed part to the tile that holds it; -1 when no row's tile is on the way up
// to the list.
int InputFileList::rowOf(QObject* object) const {
  for (QObject* o = object; o && o != this; o = o->parent()) {
    for (std::size_t i = 0; i < _rows.size(); ++i) {
      if (_rows[i].tile == o) return static_cast<int>(i);
    }
  }
  return -1;
}

bool InputFileList::eventFilter(QObject* watched, QEvent* event) {
  // Handled before the hasReorder() test, so that parts made while reordering is off can already
  // start a drag if a later onReorder turns it on.
  if (event->type() == QEvent::ChildAdded) {
    // A rebuilt tile's new parts are drag sources too.
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watchForDrag(child);
    return false;
  }
  if (!hasReorder()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        _pressIndex = rowOf(watched);
        _pressGlobal = mouse->globalPosition().toPoint();
      }
      // The press is passed on, so checkboxes and buttons in the row still work when no drag
      // follows.
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (isDragging()) return false;  // the list holds the mouse from here on
      // One pixel to the right gives a length of 1 and stays a click; one right and one down gives
      // 2 and lifts the row.
      if (_pressIndex >= 0 && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->globalPosition().toPoint() - _pressGlobal).manhattanLength() > 1) {
        startDrag(mouse->globalPosition().toPoint());
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      if (!isDragging()) _pressIndex = -1;
      return false;
    default:
      return false;
  }
}

// The picture and the geometry are taken while the tile is still visible and in place; only then
// is it hidden. moveDrag() comes last because it needs _lifted and _grabOffset.
void InputFileList::startDrag(const QPoint& globalPos) {
  InputFileTile* tile = tileAt(_pressIndex);
  if (!tile) return;
  _dragIndex = _pressIndex;
  _insertion = _pressIndex;
  _dragHeight = tile->height();
  const QPoint tileTop = tile->mapToGlobal(QPoint(0, 0));
  // Measured from the press, not from the move that started the drag: pressed 30 below the tile's
  // top, the copy's top stays 30 above the pointer.
  _grabOffset = _pressGlobal.y() - tileTop.y();
  QWidget* top = window();
  auto* lifted = new LiftedRow(top, tile->grab());
  lifted->setGeometry(QRect(top->mapFromGlobal(tileTop), tile->size()));
  lifted->show();
  lifted->raise();
  _lifted = lifted;
  tile->hide();
  // Sends the following moves and the release to the list, whatever widget the pointer is over.
  grabMouse();
  _autoScroll->start();
  moveDrag(globalPos);
}

// Measures the other rows as if they stood close together, so the open gap does not influence the
// result. With rows of 100 and row 1 lifted, the middles are 50, 150 and 250: a top of 100 gives
// 1, the old place, and 160 gives 2. A top exactly on a middle does not pass it.
int InputFileList::insertionFor(int draggedTop) const {
  // The lifted row goes below every other row whose middle lies above its top.
  const int w = width();
  int y = 0;
  int insertion = 0;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (static_cast<int>(i) == _dragIndex) continue;
    const int h = rowHeight(_rows[i], w);
    if (y + h / 2 < draggedTop) ++insertion;
    y += h;
  }
  return insertion;
}

void InputFileList::moveDrag(const QPoint& globalPos) {
  // Kept for autoScroll(), which repeats the move when the page shifts under a still pointer.
  _lastGlobal = globalPos;
  if (_lifted) {
    QWidget* top = _lifted->parentWidget();
    // The copy is a child of the window, so its place is mapped there, while the insertion is
    // worked out in the list's own coordinates. Its x stays fixed.
    _lifted->move(_lifted->x(), top->mapFromGlobal(QPoint(0, globalPos.y() - _grabOffset)).y());
  }
  const int draggedTop = mapFromGlobal(QPoint(0, globalPos.y() - _grabOffset)).y();
  const int insertion = insertionFor(draggedTop);
  if (insertion != _insertion) {
    _insertion = insertion;
    layoutRows();
  }
}

void InputFileList::endDrag() {
  const int oldIndex = _dragIndex;
  const int newIndex = reorderNewIndex(oldIndex, _insertion);
  releaseMouse();
  _autoScroll->stop();
  if (_lifted) _lifted->deleteLater();
  if (InputFileTile* tile = tileAt(oldIndex)) tile->show();
  _dragIndex = -1;
  _insertion = -1;
  _pressIndex = -1;
  layoutRows();
  // Runs last, with the drag state already cleared: the callback may lead to sync(), which would
  // otherwise end the drag a second time. The rows are back in their old order until the page
  // hands over a new one.
  if (newIndex != oldIndex) reorder(oldIndex, newIndex);
}

void InputFileList::mouseMoveEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  if (isDragging()) {
    moveDrag(global);
    return;
  }
  if (hasReorder() && _pressIndex >= 0 && (event->buttons() & Qt::LeftButton) &&
      (global - _pressGlobal).manhattanLength() > 1) {
    startDrag(global);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void InputFileList::mouseReleaseEvent(QMouseEvent* event) {
  if (isDragging() && event->button() == Qt::LeftButton) {
    // Takes the release point into account, which may differ from the last move. Releasing another
    // button does not end the drag, as that depends on _dragIndex.
    moveDrag(event->globalPosition().toPoint());
    endDrag();
    return;
  }
  _pressIndex = -1;
  QWidget::mouseReleaseEvent(event);
}

// Scrolls by the distance the copy sticks out, so pulling further goes faster: a top at 45 under a
// pinned bottom of 60 scrolls by -15 per step. The upper edge is tested first.
void InputFileList::autoScroll() {
  SliverScrollView* view = SliverScrollView::enclosing(this);
  if (!isDragging() || !view || !_lifted) return;
  QWidget* viewport = view->viewport();
  const int top = viewport->mapFromGlobal(_lifted->mapToGlobal(QPoint(0, 0))).y();
  const int bottom = top + _lifted->height();
  int delta = 0;
  if (top < view->pinnedBottom()) {
    delta = top - view->pinnedBottom();
  } else if (bottom > viewport->height()) {
    delta = bottom - viewport->height();
  }
  if (delta == 0) return;
  const int before = view->scrollOffset();
  view->setScrollOffset(before + delta);
  // If the offset did not change, the rows did not move either. Otherwise other rows now lie under
  // the copy and the insertion is worked out again.
  if (view->scrollOffset() != before) moveDrag(_lastGlobal);
}

// ---- The list of one kind ----

using namespace input_list_wiring;

template <>
QString InputFileListOf<InputVideo>::dropAreaText() {
  return QStringLiteral("Drop or click to add video files ");
}
template <>
QString InputFileListOf<InputAudio>::dropAreaText() {
  return QStringLiteral("Drop or click to add audio files ");
}
template <>
QString InputFileListOf<InputImage>::dropAreaText() {
  return QStringLiteral("Drop or click to add image files ");
}

template <>
QStringList InputFileListOf<InputVideo>::dropExtensions() const {
  // A given list counts even when it is empty; the catalogue is used when the optional is unset.
  return _params.allowedExtensions.value_or(ToolCatalogue::videoExtensions());
}
template <>
QStringList InputFileListOf<InputAudio>::dropExtensions() const {
  return _params.allowedExtensions.value_or(ToolCatalogue::audioExtensions());
}
template <>
QStringList InputFileListOf<InputImage>::dropExtensions() const {
  return _params.allowedExtensions.value_or(ToolCatalogue::imageExtensions());
}

template <class Input>
InputFileListOf<Input>::InputFileListOf(Params params, QWidget* parent)
    : InputFileList(parent), _params(std::move(params)) {
  // Called here and not in the base constructor, because sync() uses the virtual methods of this
  // class and they read _params.
  sync();
}

template <class Input>
void InputFileListOf<Input>::setParams(Params params) {
  _params = std::move(params);
  sync();
}

template <class Input>
int InputFileListOf<Input>::fileCount() const {
  return static_cast<int>(_params.files.size());
}

template <class Input>
QString InputFileListOf<Input>::fileIdAt(int index) const {
  return _params.files.at(index)->id;
}

template <class Input>
InputFileTile* InputFileListOf<Input>::createTile(int index) {
  return new Tile(paramsFor(index));
}

template <class Input>
void InputFileListOf<Input>::updateTile(InputFileTile* tile, int index) {
  // The cast holds because the rows get their tiles from createTile() of this same class.
  static_cast<Tile*>(tile)->setParams(paramsFor(index));
}

template <class Input>
typename InputFileListOf<Input>::Tile::Params InputFileListOf<Input>::paramsFor(int index) {
  const File file = _params.files.at(index);
  typename Tile::Params params;
  params.file = file;
  if (!_params.offersPanel || _params.offersPanel(file)) params.optionsPanelBuilder = _params.optionsPanelBuilder;
  params.isSelected = _params.selected && holds(*_params.selected, file);
  params.selectable = _params.selectable;
  params.showStart = _params.showStart;
  params.onOpenTrim = _params.onOpenTrim;
  params.trailingBuilder = _params.trailingBuilder;
  params.belowRowBuilder = _params.belowRowBuilder;
  params.hasOptions = _params.hasOptions && _params.hasOptions(file);
  params.onClearOptions = _params.onClearOptions;
  // The tile's callbacks can outlive the list, hence the QPointer. They hold the file itself
  // instead of its index, so they still mean the right record after a reorder.
  QPointer<InputFileListOf> self(this);
  params.onSelect = [self, file](bool value) {
    if (self) self->onTileSelect(file, value);
  };
  params.onRemove = [self, file] {
    if (self) self->onTileRemove(file);
  };
  params.onStart = [self, file] {
    if (self) self->onTileStart(file);
  };
  return params;
}

template <class Input>
QString InputFileListOf<Input>::dropText() const {
  return dropAreaText();
}

template <class Input>
void InputFileListOf<Input>::addPicked(const QStringList& paths) {
  if (!_params.onAddFiles) return;
  // Called through a copy: the page may answer with setParams(), which would destroy the stored
  // function while it runs. The other callbacks here are copied for the same reason.
  const auto onAddFiles = _params.onAddFiles;
  onAddFiles(paths);
}

template <class Input>
bool InputFileListOf<Input>::hasReorder() const {
  return static_cast<bool>(_params.onReorder);
}

template <class Input>
void InputFileListOf<Input>::reorder(int oldIndex, int newIndex) {
  const auto onReorder = _params.onReorder;
  if (onReorder) onReorder(oldIndex, newIndex);
}

template <class Input>
void InputFileListOf<Input>::changed() {
  QPointer<InputFileListOf> self(this);
  const auto onChanged = _params.onChanged;
  if (onChanged) onChanged();
  // The callback may have deleted the list. If not, the redraw shows the new selection in the
  // built tiles, whether or not the page passed new parameters.
  if (self) self->redraw();
}

template <class Input>
void InputFileListOf<Input>::onTileSelect(const File& file, bool value) {
  if (_params.selected) select(*_params.selected, file, value);
  changed();
}

template <class Input>
void InputFileListOf<Input>::onTileRemove(const File& file) {
  // A removed file leaves the selection before the page removes it.
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  QPointer<InputFileListOf> self(this);
  const auto onRemove = _params.onRemove;
  if (onRemove) onRemove(List{file});
  if (self) self->changed();
}

template <class Input>
void InputFileListOf<Input>::onTileStart(const File& file) {
  // A started file leaves the selection after the page has queued it.
  QPointer<InputFileListOf> self(this);
  const auto onStart = _params.onStart;
  if (onStart) onStart(List{file});
  if (!self) return;
  // `file` refers to the tile callback's capture. It is still valid after onStart because the tile
  // calls a copy of that callback.
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  changed();
}

// The template bodies are in this source file, so other sources can link just the kinds
// instantiated here. The specialisations above must come before this point.
template class InputFileListOf<InputVideo>;
template class InputFileListOf<InputAudio>;
template class InputFileListOf<InputImage>;
