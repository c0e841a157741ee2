/*
 * Shows a fixed text for a metadata change, with the time views under it. Unlike the tools that
 * convert, it reads nothing from the record but the time taken, so the first line is the same
 * before and after the task.
 */
#include "widgets/output_widgets/audio_metadata_subtitle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"

AudioMetadataSubtitle::AudioMetadataSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Audio metadata"), this));
  first->addWidget(new SubtitleText(QStringLiteral("Metadata changed"), false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  // The stretch takes up the free width and is left out once a finished task has a stored time.
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
