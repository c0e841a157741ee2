/*
 * Lays out one input's compression options: folder, container and quality in a row, with the
 * delete switch underneath. The controls share one wiring: valueOf() gives the starting value,
 * setter() stores a choice and bind() ties the control to the field for later changes. No field
 * here depends on another, so the generic setters are enough.
 */
#include "screens/video/video_compressor_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/compress_pop_up.h"

VideoCompressorInOptions::VideoCompressorInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                                   QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::compressorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoCompressorInOptions"));
  // Building waits until this constructor's body, when virtual calls resolve to this class's
  // buildFor().
  buildOnce();
}

void VideoCompressorInOptions::buildFor(VideoCompressorTasks&) {
  using O = CompressorOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QHBoxLayout* row = panelRow(16);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150));
  // Keep these format arguments in step with the page's menu, which passes the same "flv" list for
  // the tool-wide container.
  auto* formatMenu = new ChangeFormatPopup(valueOf(&O::formatConvertTo), setter(&O::formatConvertTo), true, true,
                                           {QStringLiteral("flv")});
  bind(formatMenu, &O::formatConvertTo);
  formatMenu->setObjectName(QStringLiteral("formatMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Format:"), formatMenu, 100));
  auto* quality = new CompressPopUp(valueOf(&O::crf), setter(&O::crf), true);
  bind(quality, &O::crf);
  quality->setObjectName(QStringLiteral("qualityMenu"));
  // The cap of 120 applies to the whole column, caption included, not just to the menu.
  row->addWidget(labelledColumn(QStringLiteral("Quality:"), quality, 120));
  row->addStretch(1);
  column->addLayout(row);
  auto* remove = new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Without this minimum, the layout could shrink the switch below the width it asks for.
  remove->setMinimumWidth(remove->sizeHint().width());
  column->addWidget(remove, 0, Qt::AlignLeft);
}
