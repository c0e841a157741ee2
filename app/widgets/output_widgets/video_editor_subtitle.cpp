/*
 * Builds the two rows shown for a playground export. The upper row takes its words from the static
 * texts(), which needs no widget, and adds the resolution once the task is no longer pending and
 * output info exists; the lower row holds the time widgets. Both rows are filled once, in the
 * constructor, and nothing here updates them when outputFile changes later.
 */
#include "widgets/output_widgets/video_editor_subtitle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/helpers.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/resolution_text.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"

QStringList VideoEditorSubtitle::texts(const OutputFile& outputFile, bool pending) {
  const auto& document = outputFile.videoEditorOptions;
  const int clips = document ? static_cast<int>(document->clips.size()) : 0;
  // Stays zero when the chosen source is missing: a pending task without a document, or a finished
  // one without output info.
  std::chrono::microseconds length{0};
  if (pending) {
    if (document) length = document->totalDuration;
  } else if (outputFile.outputInfo) {
    length = outputFile.outputInfo->duration();
  }
  return {QString::number(clips) + QStringLiteral(" Clip(s)"), DurationExtension::fmt(length)};
}

VideoEditorSubtitle::VideoEditorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  // Made without a parent, as addLayout() below hands it over to the column.
  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Videos Playground"), this));
  for (const QString& text : texts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  if (!pending && outputFile.outputInfo) first->addWidget(new ResolutionText(*outputFile.outputInfo, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  second->addStretch(1);
  column->addLayout(second);
}
