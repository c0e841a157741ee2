/*
 * Turns the page's image records into tiles and carries a tile's select, remove and start actions
 * back to the page. The selection is no copy: `selected` points at the state holder's list, and
 * the handlers edit it in place. A page callback can replace the parameters or delete this widget,
 * so handlers call a local copy of it and check a QPointer before using members again.
 */
#include "widgets/input_image_file_list.h"

#include <QPointer>

#include "models/input_image.h"
#include "widgets/input_extensions.h"
#include "widgets/input_image_file_tile.h"

using namespace input_list_wiring;

QString InputImageFileList::dropAreaText() { return QStringLiteral("Drop or click to add image files "); }

InputImageFileList::InputImageFileList(Params params, QWidget* parent)
    : InputFileList(parent), _params(std::move(params)) {
  sync();
}

void InputImageFileList::setParams(Params params) {
  _params = std::move(params);
  sync();
}

int InputImageFileList::fileCount() const { return static_cast<int>(_params.files.size()); }

// `index` must lie between 0 and fileCount() - 1.
QString InputImageFileList::fileIdAt(int index) const { return _params.files.at(index)->id; }

namespace {

InputImageFileTile::Params tileParams(const InputImageFileList::Params& list, const InputImageFileList::File& file) {
  InputImageFileTile::Params params;
  params.file = file;
  params.optionsPanelBuilder = list.optionsPanelBuilder;
  // With a null `selected` the tile simply shows as unselected.
  params.isSelected = list.selected && holds(*list.selected, file);
  params.selectable = list.selectable;
  params.showStart = list.showStart;
  // An unset predicate counts as no options of its own, which keeps the clear link hidden.
  params.hasOptions = list.hasOptions && list.hasOptions(file);
  params.onClearOptions = list.onClearOptions;
  return params;
}

}  // namespace

InputFileTile* InputImageFileList::createTile(int index) { return new InputImageFileTile(paramsFor(index)); }

void InputImageFileList::updateTile(InputFileTile* tile, int index) {
  // The cast holds because createTile() makes tiles of this one type.
  static_cast<InputImageFileTile*>(tile)->setParams(paramsFor(index));
}

InputImageFileTile::Params InputImageFileList::paramsFor(int index) {
  const File file = _params.files.at(index);
  InputImageFileTile::Params params = tileParams(_params, file);
  // The callbacks capture the record, not the index, so they still mean the same file after rows
  // above it are removed.
  QPointer<InputImageFileList> self(this);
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

QString InputImageFileList::dropText() const { return dropAreaText(); }

QStringList InputImageFileList::dropExtensions() const {
  // A present but empty list still replaces the default; only an absent one falls back to it.
  return _params.allowedExtensions.value_or(InputExtensions::image());
}

void InputImageFileList::addPicked(const QStringList& paths) {
  if (!_params.onAddFiles) return;
  const auto onAddFiles = _params.onAddFiles;
  onAddFiles(paths);
}

bool InputImageFileList::hasReorder() const { return false; }

void InputImageFileList::reorder(int, int) {}

void InputImageFileList::changed() {
  QPointer<InputImageFileList> self(this);
  const auto onChanged = _params.onChanged;
  if (onChanged) onChanged();
  // The page hears of the change first, so the redraw comes after whatever it did in response.
  if (self) self->redraw();
}

void InputImageFileList::onTileSelect(const File& file, bool value) {
  // Without a selection list nothing is stored, yet the page is still told of the change.
  if (_params.selected) select(*_params.selected, file, value);
  changed();
}

void InputImageFileList::onTileRemove(const File& file) {
  // A removed file leaves the selection before the page removes it.
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  QPointer<InputImageFileList> self(this);
  const auto onRemove = _params.onRemove;
  if (onRemove) onRemove(InputImageList{file});
  if (self) self->changed();
}

void InputImageFileList::onTileStart(const File& file) {
  // A started file leaves the selection after the page has queued it.
  QPointer<InputImageFileList> self(this);
  const auto onStart = _params.onStart;
  if (onStart) onStart(InputImageList{file});
  // If the page deleted the list inside onStart, no member may be read from here on.
  if (!self) return;
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  changed();
}
