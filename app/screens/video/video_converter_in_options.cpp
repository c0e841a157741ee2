#include "screens/video/video_converter_in_options.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "providers/mixins/video_mixins/video_converter_tasks.h"
#include "providers/task_provider.h"
#include "screens/video/panel_parts.h"
#include "utils/value_tables.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/resolution_pop_up.h"

namespace {

const QString kScreenId = QStringLiteral("videoConverter");

}  // namespace

VideoConverterInOptions::VideoConverterInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                                 QWidget* parent, TaskProvider* provider)
    : QWidget(parent), _video(std::move(video)), _onChanged(std::move(onChanged)) {
  _provider = provider ? provider : TaskProvider::of(parent);
  setObjectName(QStringLiteral("videoConverterInOptions"));
  build();
}

bool VideoConverterInOptions::event(QEvent* event) {
  if (!_built && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
    _provider = TaskProvider::of(this);
    build();
  }
  return QWidget::event(event);
}

void VideoConverterInOptions::build() {
  VideoConverterTasks* state = _provider ? _provider->tool<VideoConverterTasks>() : nullptr;
  if (_built || !state || !_video) return;
  _built = true;
  const ConverterOptions& own = _video->converterOptions;
  const QString format = own.formatConvertTo.value_or(*state->defaults.formatConvertTo);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(10);
  auto* formatMenu = new ChangeFormatPopup(
      format, [this](const QString& value) { setFormat(value); }, true, false);
  formatMenu->setObjectName(QStringLiteral("formatMenu"));
  first->addWidget(PanelParts::labelledColumn(QStringLiteral("Format:"), formatMenu, 100));
  auto* codecMenu = new CodecPopUp(
      own.videoCodec.value_or(*state->defaults.videoCodec), format, [this](const QString& value) { setCodec(value); }, true);
  codecMenu->setObjectName(QStringLiteral("codecMenu"));
  first->addWidget(PanelParts::labelledColumn(QStringLiteral("Codec:"), codecMenu, 100));
  auto* resolutionMenu = new ResolutionPopUp(
      own.quality.value_or(*state->defaults.quality), [this](const QString& value) { setResolution(value); }, true);
  resolutionMenu->setObjectName(QStringLiteral("resolutionMenu"));
  first->addWidget(PanelParts::labelledColumn(QStringLiteral("Resolution:"), resolutionMenu));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(10);
  auto* folder = new PickDirectory(
      own.outputPath.value_or(*state->defaults.outputPath), [this](const QString& value) { setOutputPath(value); }, true, 120,
      false);
  folder->setObjectName(QStringLiteral("folderMenu"));
  second->addWidget(PanelParts::labelledColumn(QStringLiteral("Location:"), folder));
  auto* remove = new DeleteOriginalFileSwitch(
      own.deleteOriginalFile.value_or(*state->defaults.deleteOriginalFile), [this](bool value) { setDeleteOriginal(value); },
      20, true);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  second->addWidget(remove, 0, Qt::AlignBottom);
  second->addStretch(1);
  column->addLayout(second);
}

void VideoConverterInOptions::setFormat(const QString& format) {
  _video->converterOptions.formatConvertTo = format;
  if (const VideoFormatEntry* row = videoFormatValues().find(format)) _video->converterOptions.videoCodec = row->defaultCodec;
  changed();
}

void VideoConverterInOptions::setCodec(const QString& codec) {
  _video->converterOptions.videoCodec = codec;
  changed();
}

void VideoConverterInOptions::setResolution(const QString& preset) {
  _video->converterOptions.quality = preset;
  changed();
}

void VideoConverterInOptions::setOutputPath(const QString& folder) {
  _video->converterOptions.outputPath = folder;
  changed();
}

void VideoConverterInOptions::setDeleteOriginal(bool value) {
  _video->converterOptions.deleteOriginalFile = value;
  changed();
}

void VideoConverterInOptions::changed() {
  // The notification may rebuild the tile that holds this panel: keep what is needed first.
  const QPointer<TaskProviderBase> state = _provider;
  const QString id = _video->id;
  if (_onChanged) {
    const std::function<void()> onChanged = _onChanged;
    onChanged();
  }
  if (state) state->notify({id, kScreenId});
}
