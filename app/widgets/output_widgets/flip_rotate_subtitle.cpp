/*
 * Builds the flip / rotate row and decides which texts may stand in it. The constructor lays out
 * two lines in a column and takes the texts after the resolution from turnTexts, then adds the
 * mirror glyphs itself, so both read the same stored options and fall back to default ones when
 * the record has none.
 */
#include "widgets/output_widgets/flip_rotate_subtitle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/resolution_text.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

QStringList FlipRotateSubtitle::turnTexts(const OutputFile& outputFile) {
  const VideoFlipRotateOptions options = outputFile.videoFlipRotateOptions.value_or(VideoFlipRotateOptions{});
  QStringList texts{QStringLiteral("→")};
  const int rotation = options.rotation.value_or(0);
  // A full turn of 360 leaves the picture as it was, so it counts as no turn, like 0 or an unset
  // value. A rotation of 90 gives "→", "90°".
  if (rotation != 0 && rotation != 360) texts << QString::number(rotation) + QStringLiteral("°");
  // The arrow leads to the turn or the mirror glyphs: with neither it would point at nothing.
  const bool mirrored = options.flipHorizontal.value_or(false) || options.flipVertical.value_or(false);
  // A size of 1 means only the arrow was put in, so there is no turn. A mirror alone still returns
  // the arrow, for the glyphs the constructor adds after it.
  if (texts.size() == 1 && !mirrored) return {};
  return texts;
}

FlipRotateSubtitle::FlipRotateSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent) : QWidget(parent) {
  const VideoFlipRotateOptions options = outputFile.videoFlipRotateOptions.value_or(VideoFlipRotateOptions{});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Video Flip / Rotate"), this));
  first->addSpacing(4);
  first->addWidget(new ResolutionText(outputFile.inputInfo, this));
  for (const QString& text : turnTexts(outputFile)) first->addWidget(new SubtitleText(text, false, this));
  const auto glyph = [this](char32_t code, const char* name) {
    auto* view = new IconView(
        Icon::code(code), 16, [](const Fh& set) { return set.secondaryText; }, this);
    view->setObjectName(QString::fromLatin1(name));
    return view;
  };
  if (options.flipHorizontal.value_or(false)) first->addWidget(glyph(58936, "flipHorizontalGlyph"));
  if (options.flipVertical.value_or(false)) first->addWidget(glyph(58942, "flipVerticalGlyph"));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  if (options.start) second->addWidget(new TrimText(options, this));
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  // The stretch takes the spare width, so the widgets stay at the left while there is no time
  // taken to show.
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
