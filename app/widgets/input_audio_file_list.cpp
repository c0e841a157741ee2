/*
 * Adapts the general input list to audio files: it supplies counts, ids, tiles and drop settings,
 * and turns tile actions into calls to the page's callbacks. The tile handlers edit the selection
 * owned by the state holder, call the page and end in changed(), which notifies the page and then
 * redraws. A page callback may replace `_params` or delete the list, so callbacks are copied
 * before they are called, and a QPointer is checked before the list is used again.
 */
#include "widgets/input_audio_file_list.h"

#include <QPointer>

#include "models/input_audio.h"
#include "widgets/input_extensions.h"
#include "widgets/input_audio_file_tile.h"

using namespace input_list_wiring;

QString InputAudioFileList::dropAreaText() { return QStringLiteral("Drop or click to add Audio files "); }

InputAudioFileList::InputAudioFileList(Params params, QWidget* parent)
    : InputFileList(parent), _params(std::move(params)) {
  // Called from this constructor's body, where `_params` is already set and this class's overrides
  // are in force.
  sync();
}

void InputAudioFileList::setParams(Params params) {
  _params = std::move(params);
  sync();
}

int InputAudioFileList::fileCount() const { return static_cast<int>(_params.files.size()); }

QString InputAudioFileList::fileIdAt(int index) const { return _params.files.at(index)->id; }

namespace {

InputAudioFileTile::Params tileParams(const InputAudioFileList::Params& list, const InputAudioFileList::File& file) {
  InputAudioFileTile::Params params;
  params.file = file;
  params.optionsPanelBuilder = list.optionsPanelBuilder;
  // Without a selection list the tile is shown as not selected.
  params.isSelected = list.selected && holds(*list.selected, file);
  params.selectable = list.selectable;
  params.showStart = list.showStart;
  params.onOpenTrim = list.onOpenTrim;
  params.trailingBuilder = list.trailingBuilder;
  params.belowRowBuilder = list.belowRowBuilder;
  // The answer is taken now and stored in the tile, so it stays as it is until the tile gets new
  // parameters.
  params.hasOptions = list.hasOptions && list.hasOptions(file);
  params.onClearOptions = list.onClearOptions;
  return params;
}

}  // namespace

InputFileTile* InputAudioFileList::createTile(int index) { return new InputAudioFileTile(paramsFor(index)); }

void InputAudioFileList::updateTile(InputFileTile* tile, int index) {
  // The cast holds because createTile() makes only this type of tile.
  static_cast<InputAudioFileTile*>(tile)->setParams(paramsFor(index));
}

InputAudioFileTile::Params InputAudioFileList::paramsFor(int index) {
  // The handlers below capture this shared pointer, not the index, so they still act on the right
  // file after a reorder, and they keep the record alive.
  const File file = _params.files.at(index);
  InputAudioFileTile::Params params = tileParams(_params, file);
  QPointer<InputAudioFileList> self(this);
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

QString InputAudioFileList::dropText() const { return dropAreaText(); }

QStringList InputAudioFileList::dropExtensions() const { return InputExtensions::audio(); }

void InputAudioFileList::addPicked(const QStringList& paths) {
  if (!_params.onAddFiles) return;
  // The local copy keeps the function alive if the page calls setParams() while it runs, which
  // would otherwise destroy it in mid-call.
  const auto onAddFiles = _params.onAddFiles;
  onAddFiles(paths);
}

bool InputAudioFileList::hasReorder() const { return static_cast<bool>(_params.onReorder); }

void InputAudioFileList::reorder(int oldIndex, int newIndex) {
  const auto onReorder = _params.onReorder;
  if (onReorder) onReorder(oldIndex, newIndex);
}

void InputAudioFileList::changed() {
  QPointer<InputAudioFileList> self(this);
  const auto onChanged = _params.onChanged;
  if (onChanged) onChanged();
  // The redraw comes after the page has reacted, and is skipped if the page deleted the list.
  if (self) self->redraw();
}

void InputAudioFileList::onTileSelect(const File& file, bool value) {
  // With no selection list nothing is stored, but the change is still reported.
  if (_params.selected) select(*_params.selected, file, value);
  changed();
}

void InputAudioFileList::onTileRemove(const File& file) {
  // A removed file leaves the selection before the page removes it.
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  QPointer<InputAudioFileList> self(this);
  const auto onRemove = _params.onRemove;
  if (onRemove) onRemove(InputAudioList{file});
  if (self) self->changed();
}

void InputAudioFileList::onTileStart(const File& file) {
  // A started file leaves the selection after the page has queued it.
  QPointer<InputAudioFileList> self(this);
  const auto onStart = _params.onStart;
  if (onStart) onStart(InputAudioList{file});
  if (!self) return;
  // Checked again after the call, since the page may already have taken the file out of the
  // selection.
  if (_params.selected && holds(*_params.selected, file)) removeFirst(*_params.selected, file);
  changed();
}
