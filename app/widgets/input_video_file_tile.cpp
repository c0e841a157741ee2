/*
 * Shows one input video as a tile, filling the hooks of the general file tile from its parameters.
 * Both the constructor and setParams hand the shared settings to the base before rebuilding, so
 * the rebuild works from current values. Clicks on the strip read the callbacks stored at that
 * moment.
 */
#include "widgets/input_video_file_tile.h"

#include <QHBoxLayout>
#include <QPointer>

#include "models/input_video.h"
#include "utils/helpers.h"
#include "widgets/input_tile_parts.h"
#include "widgets/thumbnail_view.h"

// The file must not be null. The base takes the id before the parameters are moved, and the
// thumbnail reads the moved-in member, so _params must stay declared ahead of _thumbnail.
InputVideoFileTile::InputVideoFileTile(Params params, QWidget* parent)
    : InputFileTile(params.file->id, Metrics{12, 10, 126, 12, 4}, parent),
      _params(std::move(params)),
      _thumbnail(new HoverThumbnail(_params.file->path, _params.file->thumbnailPath, this)) {
  applyCommon();
  rebuild();
}

void InputVideoFileTile::setParams(Params params) {
  _params = std::move(params);
  applyCommon();
  rebuild();
}

void InputVideoFileTile::applyCommon() {
  setCommon(Common{_params.isSelected, _params.onSelect, _params.onRemove, _params.onStart, _params.selectable,
                   _params.showStart, _params.hasOptions, _params.viewOnly});
}

// Gives two to four texts in fixed order; an unknown resolution or bit rate is left out, not shown
// blank.
QStringList InputVideoFileTile::videoFacts(const MediaInformation& info) {
  QStringList facts{DurationExtension::fmt(info.duration())};
  if (const auto resolution = info.resolution()) facts << *resolution;
  facts << formatBytes(info.fileSize());
  if (const auto bitrate = info.bitrateString()) facts << *bitrate;
  return facts;
}

ThumbnailView* InputVideoFileTile::thumbnailView() { return _thumbnail; }

void InputVideoFileTile::syncThumbnail() { _thumbnail->setFile(_params.file->path, _params.file->thumbnailPath); }

QString InputVideoFileTile::filePath() const { return _params.file->path; }

QStringList InputVideoFileTile::factTexts() const { return videoFacts(_params.file->mediaInformation); }

// With neither builder the answer is false, even when onOpenTrim is set.
bool InputVideoFileTile::showsStrip() const {
  return static_cast<bool>(_params.optionsPanelBuilder) || static_cast<bool>(_params.trailingBuilder);
}

// The single stretch decides the alignment: after the toggle it pushes the trailing control and
// chip to the right, and without a toggle it comes last and keeps them left.
void InputVideoFileTile::fillStripRow(QHBoxLayout* row) {
  if (_params.optionsPanelBuilder) {
    row->addWidget(makeOptionsToggle());
    row->addStretch(1);
  }
  if (_params.trailingBuilder) {
    if (QWidget* trailing = _params.trailingBuilder(_params.file)) row->addWidget(trailing);
  }
  row->addSpacing(6);
  QPointer<InputVideoFileTile> self(this);
  row->addWidget(makeChip(Icon::code(60254), QStringLiteral("Trim"), [self] {
    if (!self || !self->_params.onOpenTrim) return;
    const auto onOpenTrim = self->_params.onOpenTrim;
    onOpenTrim(self->_params.file);
  }));
  if (!_params.optionsPanelBuilder) row->addStretch(1);
}

QWidget* InputVideoFileTile::buildOptionsPanel() {
  return _params.optionsPanelBuilder ? _params.optionsPanelBuilder(_params.file) : nullptr;
}

void InputVideoFileTile::clearOptions() {
  if (!_params.onClearOptions) return;
  // Copied so that the callable outlives a setParams made during the call.
  const auto onClearOptions = _params.onClearOptions;
  onClearOptions(_params.file);
}
