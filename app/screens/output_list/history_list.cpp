/*
 * Shows the controller's history as a column of rows, with widgets just for those near the
 * viewport. sync() matches the slots to the history by id, and placeRows() then walks them from
 * the top, building, releasing and positioning tiles while it sums their heights. Scrolling and
 * resizing end in the same walk. Slot i stands for history row i, which buildRow() relies on, so
 * sync() has to follow every change of the history.
 */
#include "screens/output_list/history_list.h"

#include <algorithm>

#include "providers/task_base.h"
#include "screens/output_list/history_checkbox.h"
#include "screens/output_list/output_list_controller.h"
#include "widgets/output_widgets/output_list_tile.h"

HistoryList::HistoryList(OutputListController* controller, TaskProviderBase* provider, QWidget* parent)
    : QWidget(parent), _controller(controller), _provider(provider) {
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize HistoryList::sizeHint() const { return QSize(400, _totalHeight); }

int HistoryList::builtRowCount() const {
  return static_cast<int>(std::count_if(_slots.begin(), _slots.end(), [](const Slot& s) { return !s.tile.isNull(); }));
}

OutputListTile* HistoryList::tileFor(const QString& id) const {
  const auto found = _indexOf.constFind(id);
  return found == _indexOf.constEnd() ? nullptr : _slots[static_cast<std::size_t>(*found)].tile.data();
}

HistoryCheckbox* HistoryList::checkboxFor(const QString& id) const {
  const auto found = _indexOf.constFind(id);
  return found == _indexOf.constEnd() ? nullptr : _slots[static_cast<std::size_t>(*found)].checkbox.data();
}

void HistoryList::sync() {
  if (!_controller) return;
  const QList<OutputFile>& history = _controller->history();
  std::vector<Slot> next;
  next.reserve(static_cast<std::size_t>(history.size()));
  QHash<QString, int> nextIndex;
  for (const OutputFile& row : history) {
    // A known id keeps its slot, with its height and widgets, even at a new position; an unknown
    // one starts at the estimated height without widgets.
    const auto found = _indexOf.constFind(row.id);
    if (found != _indexOf.constEnd()) {
      Slot& kept = _slots[static_cast<std::size_t>(*found)];
      // A row shown before it was stored comes back in its stored form (its picture made): it is
      // built again from that.
      if (kept.tile && kept.tile->outputFile().toJson() != row.toJson()) releaseRow(kept);
      next.push_back(std::move(kept));
      // The empty id marks the slot as taken over; the loop below releases those that still have
      // theirs.
      kept.id.clear();  // moved on
    } else {
      Slot slot;
      slot.id = row.id;
      next.push_back(std::move(slot));
    }
    nextIndex.insert(row.id, static_cast<int>(next.size()) - 1);
  }
  for (Slot& old : _slots) {
    if (!old.id.isEmpty() || old.tile) releaseRow(old);
  }
  _slots = std::move(next);
  _indexOf = std::move(nextIndex);
  for (Slot& slot : _slots) {
    if (slot.checkbox) slot.checkbox->setChecked(_controller->isSelected(slot.id));
  }
  placeRows();
}

void HistoryList::releaseRow(Slot& slot) {
  if (slot.tile) {
    slot.tile->hide();
    // Deleted later, since a row's own remove click can lead here through removeRow() and sync()
    // while its handler is still running.
    slot.tile->deleteLater();
  }
  slot.tile = nullptr;
  slot.checkbox = nullptr;
}

int HistoryList::measure(OutputListTile* tile) const {
  // The width can be 0 before the first layout, hence the floor of 1.
  const int w = std::max(1, width());
  if (tile->hasHeightForWidth()) return std::max(1, tile->heightForWidth(w));
  return std::max(1, tile->sizeHint().height());
}

void HistoryList::buildRow(int index) {
  Slot& slot = _slots[static_cast<std::size_t>(index)];
  if (slot.tile || !_controller) return;
  const QList<OutputFile>& history = _controller->history();
  if (index >= history.size()) return;
  const OutputFile& file = history.at(index);
  // The callbacks hold a guarded pointer and a copy of the id, not the row itself: the history may
  // have moved or dropped that row by the time of the click.
  QPointer<OutputListController> controller = _controller;
  const QString id = file.id;
  auto* checkbox = new HistoryCheckbox(_controller->isSelected(id), [controller, id](bool wasChecked) {
    if (controller) controller->toggleRowSelection(id, wasChecked);
  });
  auto* tile = new OutputListTile(file, checkbox, [controller, id] {
    if (controller) controller->removeRow(id);
  }, _provider.data(), this);
  slot.tile = tile;
  slot.checkbox = checkbox;
  slot.height = measure(tile);
  slot.measured = true;
  tile->show();
}

void HistoryList::placeRows() {
  // Build what is near the viewport, release what is far from it, then place.
  const int buildTop = _visibleTop - SliverScrollView::kCacheExtent;
  const int buildBottom = _visibleBottom + SliverScrollView::kCacheExtent;
  // The keep range is measured separately from the build range, and a tile between the two stays
  // as it is. With 2000 to 2800 visible, a tile goes once it ends above 1000 or starts below 3800.
  const int keepTop = _visibleTop - kKeepExtent;
  const int keepBottom = _visibleBottom + kKeepExtent;
  int y = 0;
  for (std::size_t i = 0; i < _slots.size(); ++i) {
    Slot& slot = _slots[i];
    const int bottom = y + slot.height;
    if (bottom >= buildTop && y <= buildBottom) {
      buildRow(static_cast<int>(i));
    } else if ((bottom < keepTop || y > keepBottom) && slot.tile) {
      releaseRow(slot);
    }
    if (slot.tile) slot.tile->setGeometry(0, y, width(), slot.height);
    // Uses the height as buildRow() has just measured it: if row 0 turns out 95 high instead of
    // the estimated 80, row 1 is placed at 95 in this same pass.
    y += slot.height;
  }
  if (y != _totalHeight) {
    _totalHeight = y;
    updateGeometry();
  }
}

void HistoryList::visibleRangeChanged(int top, int bottom) {
  _visibleTop = top;
  _visibleBottom = bottom;
  placeRows();
}

void HistoryList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can change the wrapped height. Rows without a tile keep their old height until
  // they are built again.
  for (Slot& slot : _slots) {
    if (slot.tile) slot.height = measure(slot.tile);
  }
  placeRows();
}
