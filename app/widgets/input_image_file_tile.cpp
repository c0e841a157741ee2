/*
 * Supplies the image-specific parts of an input tile: thumbnail, facts, options strip and the way
 * into the image editor. New parameters are copied to the base and followed by a rebuild, which
 * reads the record through the overrides here. An edit comes back by another path: the editor
 * changes the shared record, and notifying its id makes the tile rebuild.
 */
#include "widgets/input_image_file_tile.h"

#include <QHBoxLayout>
#include <QPointer>

#include "models/input_image.h"
#include "providers/task_base.h"
#include "utils/helpers.h"
#include "widgets/editor_registry.h"
#include "widgets/get_edit_info.h"
#include "widgets/input_tile_parts.h"
#include "widgets/text_label.h"
#include "widgets/thumbnail_view.h"

// `params.file` must not be null. The base reads the id before `_params` takes the parameters
// over, and the thumbnail then reads its path from `_params`.
InputImageFileTile::InputImageFileTile(Params params, QWidget* parent)
    : InputFileTile(params.file->id, Metrics{12, 10, 126, 24, 8}, parent),
      _params(std::move(params)),
      _thumbnail(new HoverImageThumbnail(_params.file->path, this)) {
  applyCommon();
  rebuild();
}

void InputImageFileTile::setParams(Params params) {
  // The base got its file id at construction and setCommon() does not carry one, so the new record
  // should have the same id.
  _params = std::move(params);
  applyCommon();
  rebuild();
}

void InputImageFileTile::applyCommon() {
  // The values are matched by position to the fields of Common; two swapped bools would still
  // compile.
  setCommon(Common{_params.isSelected, _params.onSelect, _params.onRemove, _params.onStart, _params.selectable,
                   _params.showStart, _params.hasOptions, _params.viewOnly});
}

QStringList InputImageFileTile::imageFacts(const InputImage& image) {
  // A 1920 by 1080 file with extension "jpg" gives "1920 x 1080", its formatted size and "JPG".
  return {QStringLiteral("%1 x %2").arg(image.width).arg(image.height), formatBytes(image.size),
          image.extensionName.toUpper()};
}

ThumbnailView* InputImageFileTile::thumbnailView() { return _thumbnail; }

void InputImageFileTile::syncThumbnail() { _thumbnail->setFile(_params.file->path); }

QString InputImageFileTile::filePath() const { return _params.file->path; }

QStringList InputImageFileTile::factTexts() const { return imageFacts(*_params.file); }

bool InputImageFileTile::showsStrip() const { return static_cast<bool>(_params.optionsPanelBuilder); }

void InputImageFileTile::fillStripRow(QHBoxLayout* row) {
  _editSummary = nullptr;
  if (_params.optionsPanelBuilder) row->addWidget(makeOptionsToggle());
  row->addStretch(1);
  // The text is taken once per build, so a later edit shows only after a rebuild.
  _editSummary = new TextLabel(getEditInfo(*_params.file), TextStyle{12, 400, 0, std::nullopt},
                               [](const Fh& set) { return set.secondaryText; });
  _editSummary->setObjectName(QStringLiteral("editSummary"));
  row->addWidget(_editSummary);
  row->addSpacing(10);
  QPointer<InputImageFileTile> self(this);
  TileChip* edit = makeChip(Icon::code(983850), QStringLiteral("Edit"), [self] {
    if (self) self->openEditor();
  });
  // Without a registered editor the chip stays in place and its tooltip says so.
  if (!EditorRegistry::instance().hasImageEditor()) edit->setToolTip(EditorRegistry::notAvailableText());
  row->addWidget(edit);
}

void InputImageFileTile::openEditor() {
  QPointer<InputImageFileTile> self(this);
  const QString id = _params.file->id;
  // The editor has written the crop, flips and rotation into the record before it calls back.
  EditorRegistry::instance().openImageEditor(this, _params.file, [self, id] {
    // The tile can be gone by the time the editor completes; the provider is looked up only then,
    // and outside one nothing is notified.
    if (!self) return;
    if (TaskProviderBase* provider = TaskProviderBase::of(self)) provider->notify({id});
  });
}

QWidget* InputImageFileTile::buildOptionsPanel() {
  return _params.optionsPanelBuilder ? _params.optionsPanelBuilder(_params.file) : nullptr;
}

void InputImageFileTile::clearOptions() {
  if (!_params.onClearOptions) return;
  const auto onClearOptions = _params.onClearOptions;
  onClearOptions(_params.file);
}
