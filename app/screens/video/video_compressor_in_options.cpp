#include "screens/video/video_compressor_in_options.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "providers/mixins/video_mixins/video_compressor_tasks.h"
#include "providers/task_provider.h"
#include "screens/video/panel_parts.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/compress_pop_up.h"

namespace {

const QString kScreenId = QStringLiteral("videoCompressor");

}  // namespace

VideoCompressorInOptions::VideoCompressorInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                                   QWidget* parent, TaskProvider* provider)
    : QWidget(parent), _video(std::move(video)), _onChanged(std::move(onChanged)) {
  _provider = provider ? provider : TaskProvider::of(parent);
  setObjectName(QStringLiteral("videoCompressorInOptions"));
  build();
}

bool VideoCompressorInOptions::event(QEvent* event) {
  if (!_built && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
    _provider = TaskProvider::of(this);
    build();
  }
  return QWidget::event(event);
}

void VideoCompressorInOptions::build() {
  VideoCompressorTasks* state = _provider ? _provider->tool<VideoCompressorTasks>() : nullptr;
  if (_built || !state || !_video) return;
  _built = true;
  const CompressorOptions& own = _video->compressorOptions;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  auto* folder = new PickDirectory(
      own.outputPath.value_or(*state->defaults.outputPath), [this](const QString& value) { setOutputPath(value); }, true, 120,
      false);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(PanelParts::labelledColumn(QStringLiteral("Location:"), folder, 150));
  auto* formatMenu = new ChangeFormatPopup(
      own.formatConvertTo.value_or(*state->defaults.formatConvertTo), [this](const QString& value) { setFormat(value); }, true, true,
      {QStringLiteral("flv")});
  formatMenu->setObjectName(QStringLiteral("formatMenu"));
  row->addWidget(PanelParts::labelledColumn(QStringLiteral("Format:"), formatMenu, 100));
  auto* quality = new CompressPopUp(
      own.crf.value_or(*state->defaults.crf), [this](const QString& value) { setQuality(value); }, true);
  quality->setObjectName(QStringLiteral("qualityMenu"));
  row->addWidget(PanelParts::labelledColumn(QStringLiteral("Quality:"), quality, 120));
  auto* remove = new DeleteOriginalFileSwitch(
      own.deleteOriginalFile.value_or(*state->defaults.deleteOriginalFile), [this](bool value) { setDeleteOriginal(value); },
      20, true);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  row->addStretch(1);
  column->addLayout(row);
  column->addWidget(remove, 0, Qt::AlignLeft);
}

void VideoCompressorInOptions::setOutputPath(const QString& folder) {
  _video->compressorOptions.outputPath = folder;
  changed();
}

void VideoCompressorInOptions::setFormat(const QString& format) {
  _video->compressorOptions.formatConvertTo = format;
  changed();
}

void VideoCompressorInOptions::setQuality(const QString& crf) {
  _video->compressorOptions.crf = crf;
  changed();
}

void VideoCompressorInOptions::setDeleteOriginal(bool value) {
  _video->compressorOptions.deleteOriginalFile = value;
  changed();
}

void VideoCompressorInOptions::changed() {
  const QPointer<TaskProviderBase> state = _provider;
  const QString id = _video->id;
  if (_onChanged) {
    const std::function<void()> onChanged = _onChanged;
    onChanged();
  }
  if (state) state->notify({id, kScreenId});
}
