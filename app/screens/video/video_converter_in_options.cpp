/*
 * Lays out one input's conversion options in two rows: container, codec and resolution above,
 * folder and delete switch below. Most controls write through generic setters, while the container
 * menu calls setFormat() to keep container and codec matched in the input's own record. The codec
 * menu is bound to both fields, so it follows either change.
 */
#include "screens/video/video_converter_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/value_tables.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/resolution_pop_up.h"

VideoConverterInOptions::VideoConverterInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                                 QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::converterOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoConverterInOptions"));
  buildOnce();
}

void VideoConverterInOptions::buildFor(VideoConverterTasks&) {
  using O = ConverterOptions;
  // Read once because it seeds two controls: the container menu's selection and the codec menu's
  // set of choices.
  const QString format = valueOf(&O::formatConvertTo);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  QHBoxLayout* first = panelRow(10);
  // A plain setter() would store the container alone and leave a codec chosen for the previous
  // one.
  auto* formatMenu = new ChangeFormatPopup(format, [this](const QString& value) { setFormat(value); }, true, false);
  bind(formatMenu, &O::formatConvertTo);
  formatMenu->setObjectName(QStringLiteral("formatMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Format:"), formatMenu, 100));
  auto* codecMenu = new CodecPopUp(valueOf(&O::videoCodec), format, setter(&O::videoCodec), true);
  bind(codecMenu, &O::videoCodec);
  // Each container offers its own codecs.
  bind(codecMenu, &O::formatConvertTo, [](CodecPopUp* shown, const QString& chosen) { shown->setFormat(chosen); });
  codecMenu->setObjectName(QStringLiteral("codecMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Codec:"), codecMenu, 100));
  auto* resolutionMenu = new ResolutionPopUp(valueOf(&O::quality), setter(&O::quality), true);
  bind(resolutionMenu, &O::quality);
  resolutionMenu->setObjectName(QStringLiteral("resolutionMenu"));
  // No width is passed, so the default of 0 leaves this column uncapped.
  first->addWidget(labelledColumn(QStringLiteral("Resolution:"), resolutionMenu));
  first->addStretch(1);
  column->addLayout(first);

  QHBoxLayout* second = panelRow(10);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  second->addWidget(labelledColumn(QStringLiteral("Location:"), folder));
  auto* remove = new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  // Bottom alignment puts the switch level with the folder control rather than with the caption
  // above it.
  second->addWidget(remove, 0, Qt::AlignBottom);
  second->addStretch(1);
  column->addLayout(second);
}

// Writes to this input's own record, leaving the tool-wide defaults alone.
void VideoConverterInOptions::setFormat(const QString& format) {
  own().formatConvertTo = format;
  // A format missing from the table is still stored, but the codec then keeps its earlier state,
  // set or unset.
  if (const VideoFormatEntry* row = videoFormatValues().find(format)) own().videoCodec = row->defaultCodec;
  // Reports once, after both writes, and names no field because more than one may have changed.
  changed();
}
