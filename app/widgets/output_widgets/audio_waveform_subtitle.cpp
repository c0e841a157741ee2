/*
 * Sums up a waveform video: the frame size and shape on the first line, the trim range and time
 * views on the second. The size has two sources, chosen by the pending flag: pendingSizeText works
 * it out from the options, while a finished task shows the resolution found in the output's
 * information. A finished task without that information shows no size.
 */
#include "widgets/output_widgets/audio_waveform_subtitle.h"

#include <QHBoxLayout>
#include <QSize>
#include <QVBoxLayout>

#include "providers/tools/audio/audio_waveform_tasks.h"
#include "widgets/capital_case.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/resolution_text.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

QString AudioWaveformSubtitle::pendingSizeText(const OutputFile& outputFile, bool pending) {
  if (!pending) return {};
  // Missing options become default ones, so the steps below need no check for an absent record.
  const AudioWaveformOptions options = outputFile.audioWaveformOptions.value_or(AudioWaveformOptions{});
  // The frame the task makes (the picture's size when asked for, even sides).
  const QSize size =
      AudioWaveformTasks::taskSize(options).value_or(QSize(options.width.value_or(0), options.height.value_or(0)));
  // When taskSize gives nothing, the stored width and height are used, each counting as 0 if
  // unset; 640 and 360 give "640x360".
  return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString AudioWaveformSubtitle::typeText(const OutputFile& outputFile) {
  const AudioWaveformOptions options = outputFile.audioWaveformOptions.value_or(AudioWaveformOptions{});
  // An unset shape passes an empty string on to capitalCase.
  return capitalCase(options.waveformType.value_or(QString()));
}

AudioWaveformSubtitle::AudioWaveformSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("audioWaveformSubtitle"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Waveform video"), this));
  if (pending) {
    first->addWidget(new SubtitleText(pendingSizeText(outputFile, pending), false, this));
  } else if (outputFile.outputInfo) {
    // The output's information is optional, so it may be dereferenced only inside this branch.
    first->addWidget(new ResolutionText(*outputFile.outputInfo, this));
  }
  first->addWidget(new SubtitleText(typeText(outputFile), false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  const AudioWaveformOptions options = outputFile.audioWaveformOptions.value_or(AudioWaveformOptions{});
  // The start decides whether a range is shown; an end stored without a start adds nothing to this
  // row.
  if (options.start) second->addWidget(new TrimText(options.start, options.end, this));
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
