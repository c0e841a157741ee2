/*
 * Supplies the video-specific side of the input list: it turns the page's parameters into tiles
 * and sends tile clicks back to the page. Constructor and setParams store the parameters and call
 * sync; tiles are then made or updated through paramsFor. The selection is a list shared with the
 * page by pointer and edited in place, so select, remove and start handlers change it directly
 * before reporting through changed. Page callbacks may replace the parameters or delete the list,
 * which is why they are copied first and the list is checked afterwards.
 */
#include "widgets/input_video_file_list.h"

#include <QPointer>

#include "models/input_video.h"
#include "widgets/input_extensions.h"
#include "widgets/input_video_file_tile.h"

using namespace input_list_wiring;

QString InputVideoFileList::dropAreaText() { return QStringLiteral("Drop or click to add video files "); }

InputVideoFileList::InputVideoFileList(Params params, QWidget* parent)
    : InputFileList(parent), _params(std::move(params)) {
  sync();
}

void InputVideoFileList::setParams(Params params) {
  _params = std::move(params);
  sync();
}

int InputVideoFileList::fileCount() const { return static_cast<int>(_params.files.size()); }

// The index must lie in 0 to fileCount() - 1, and the entry must not be null.
QString InputVideoFileList::fileIdAt(int index) const { return _params.files.at(index)->id; }

namespace {

InputVideoFileTile::Params tileParams(const InputVideoFileList::Params& list, const InputVideoFileList::File& file) {
  InputVideoFileTile::Params params;
  params.file = file;
  params.optionsPanelBuilder = list.optionsPanelBuilder;
  // Without a selection list every tile counts as unselected.
  params.isSelected = list.selected && holds(*list.selected, file);
  params.selectable = list.selectable;
  params.showStart = list.showStart;
  params.onOpenTrim = list.onOpenTrim;
  params.trailingBuilder = list.trailingBuilder;
  params.hasOptions = list.hasOptions && list.hasOptions(file);
  params.onClearOptions = list.onClearOptions;
  return params;
}

}  // namespace

InputFileTile* InputVideoFileList::createTile(int index) { return new InputVideoFileTile(paramsFor(index)); }

void InputVideoFileList::updateTile(InputFileTile* tile, int index) {
  static_cast<InputVideoFileTile*>(tile)->setParams(paramsFor(index));
}

// The callbacks capture the file, not the index, so a tile still acts on its own file after rows
// move or disappear. The guarded pointer turns a late click into a no-op once the list is gone.
InputVideoFileTile::Params InputVideoFileList::paramsFor(int index) {
  const File file = _params.files.at(index);
  InputVideoFileTile::Params params = tileParams(_params, file);
  QPointer<InputVideoFileList> self(this);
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

QString InputVideoFileList::dropText() const { return dropAreaText(); }

QStringList InputVideoFileList::dropExtensions() const { return InputExtensions::video(); }

void InputVideoFileList::addPicked(const QStringList& paths) {
  if (!_params.onAddFiles) return;
  // The copy keeps the callable alive while it runs, since the page may call setParams from inside
  // it and overwrite the stored one.
  const auto onAddFiles = _params.onAddFiles;
  onAddFiles(paths);
}

bool InputVideoFileList::hasReorder() const { return static_cast<bool>(_params.onReorder); }

void InputVideoFileList::reorder(int oldIndex, int newIndex) {
  const auto onReorder = _params.onReorder;
  if (onReorder) onReorder(oldIndex, newIndex);
}

// Tells the page first, then redraws, unless the page deleted the list in its answer.
void InputVideoFileList::changed() {
  QPointer<InputVideoFileList> self(this);
  const auto onChanged = _params.onChanged;
  if (onChanged) onChanged();
  if (self) self->redraw();
}

void InputVideoFileList::onTileSelect(const File& file, bool value) {
  if (_params.selected) select(*_params.selected, file, value);
  changed();
}

void InputVideoFileList::onTileRemove(const File& file) {
  // A removed file leaves the selection before the page removes it.
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  QPointer<InputVideoFileList> self(this);
  const auto onRemove = _params.onRemove;
  if (onRemove) onRemove(InputVideoList{file});
  if (self) self->changed();
}

void InputVideoFileList::onTileStart(const File& file) {
  // A started file leaves the selection after the page has queued it.
  QPointer<InputVideoFileList> self(this);
  const auto onStart = _params.onStart;
  if (onStart) onStart(InputVideoList{file});
  // The selection is looked up again here because the callback may have installed new parameters.
  if (!self) return;
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  changed();
}
