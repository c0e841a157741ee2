/*
 * Fills in the general input tile for one audio file: thumbnail, fact texts, an optional view
 * below the row, and a strip with the options toggle and the Trim chip. The constructor and
 * setParams() both store the parameters, pass the shared part to the base with applyCommon(), and
 * then rebuild.
 */
#include "widgets/input_audio_file_tile.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>

#include "models/input_audio.h"
#include "utils/helpers.h"
#include "widgets/input_tile_parts.h"
#include "widgets/thumbnail_view.h"

InputAudioFileTile::InputAudioFileTile(Params params, QWidget* parent)
    : InputFileTile(params.file->id, Metrics{16, 16, 136, 24, 8}, parent),
      _params(std::move(params)),
      _thumbnail(new HoverAudioThumbnail(_params.file->path, QFileInfo(_params.file->path).fileName(),
                                         _params.file->coverPath, this)) {
  applyCommon();
  rebuild();
}

void InputAudioFileTile::setParams(Params params) {
  _params = std::move(params);
  applyCommon();
  rebuild();
}

void InputAudioFileTile::applyCommon() {
  setCommon(Common{_params.isSelected, _params.onSelect, _params.onRemove, _params.onStart, _params.selectable,
                   _params.showStart, _params.hasOptions, _params.viewOnly});
}

QStringList InputAudioFileTile::audioFacts(const MediaInformation& info) {
  // Duration and size are always present; bitrate and sample rate are added only when known, so
  // the list has two to four entries.
  QStringList facts{DurationExtension::fmt(info.duration()), formatBytes(info.fileSize())};
  if (const auto bitrate = info.bitrateString()) facts << *bitrate;
  if (info.hasAudio()) {
    if (const auto sampleRate = info.audioSampleRateString()) facts << *sampleRate;
  }
  return facts;
}

ThumbnailView* InputAudioFileTile::thumbnailView() { return _thumbnail; }

void InputAudioFileTile::syncThumbnail() {
  _thumbnail->setFile(_params.file->path, QFileInfo(_params.file->path).fileName(), _params.file->coverPath);
}

QString InputAudioFileTile::filePath() const { return _params.file->path; }

QStringList InputAudioFileTile::factTexts() const { return audioFacts(_params.file->mediaInformation); }

QWidget* InputAudioFileTile::buildBelowRow() {
  return _params.belowRowBuilder ? _params.belowRowBuilder(_params.file) : nullptr;
}

bool InputAudioFileTile::showsStrip() const {
  // A trim callback alone does not bring up the strip, because the Trim chip is added only
  // together with a trailing builder.
  return static_cast<bool>(_params.optionsPanelBuilder) || static_cast<bool>(_params.trailingBuilder);
}

void InputAudioFileTile::fillStripRow(QHBoxLayout* row) {
  if (_params.optionsPanelBuilder) {
    row->addWidget(makeOptionsToggle());
    // The stretch pushes whatever follows to the right edge. Without the toggle, the stretch at
    // the end of this method keeps the chips on the left instead.
    row->addStretch(1);
  }
  if (_params.trailingBuilder) {
    // The builder may return null; the Trim chip is still added.
    if (QWidget* trailing = _params.trailingBuilder(_params.file)) row->addWidget(trailing);
    row->addSpacing(6);
    QPointer<InputAudioFileTile> self(this);
    row->addWidget(makeChip(Icon::code(60254), QStringLiteral("Trim"), [self] {
      if (!self || !self->_params.onOpenTrim) return;
      // Copied first, because opening the trim view may lead to setParams(), which replaces the
      // stored function while it runs.
      const auto onOpenTrim = self->_params.onOpenTrim;
      onOpenTrim(self->_params.file);
    }));
  }
  if (!_params.optionsPanelBuilder) row->addStretch(1);
}

QWidget* InputAudioFileTile::buildOptionsPanel() {
  return _params.optionsPanelBuilder ? _params.optionsPanelBuilder(_params.file) : nullptr;
}

void InputAudioFileTile::clearOptions() {
  if (!_params.onClearOptions) return;
  const auto onClearOptions = _params.onClearOptions;
  onClearOptions(_params.file);
}
