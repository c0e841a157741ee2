#include "screens/video/video_compressor.h"

#include <QHBoxLayout>

#include "providers/screen_registry.h"
#include "providers/mixins/video_mixins/video_compressor_tasks.h"
#include "providers/task_provider.h"
#include "screens/video/video_compressor_in_options.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/compress_pop_up.h"

namespace {

const bool kRegistered = [] {
  ScreenRegistry::instance().registerPage(QStringLiteral("videoCompressor"),
                                          [](QWidget* parent) { return new VideoCompressor(parent); });
  return true;
}();

QWidget* optionRow(QHBoxLayout** layout) {
  auto* row = new QWidget;
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  *layout = new QHBoxLayout(row);
  (*layout)->setContentsMargins(0, 0, 0, 10);
  (*layout)->setSpacing(0);
  return row;
}

}  // namespace

VideoCompressor::VideoCompressor(QWidget* parent) : VideoCompressor(TaskProvider::of(parent), parent) {}

VideoCompressor::VideoCompressor(TaskProvider* provider, QWidget* parent)
    : VideoToolPage(TaskFrom::videoCompressor, provider, parent) {
  setObjectName(QStringLiteral("videoCompressorPage"));
  rebuild();
}

VideoCompressorTasks* VideoCompressor::compressor() const {
  TaskProvider* state = provider();
  return state ? state->tool<VideoCompressorTasks>() : nullptr;
}

InputVideoList& VideoCompressor::selection() { return compressor()->selected; }

bool VideoCompressor::deleteOriginal() const { return *compressor()->defaults.deleteOriginalFile; }

void VideoCompressor::setDeleteOriginal(bool value) { *compressor()->defaults.deleteOriginalFile = value; }

void VideoCompressor::chooseQuality(const QString& crf) {
  if (VideoCompressorTasks* state = compressor()) *state->defaults.crf = crf;
  notifyTool();
}

void VideoCompressor::chooseFormat(const QString& format) {
  if (VideoCompressorTasks* state = compressor()) *state->defaults.formatConvertTo = format;
  notifyTool();
}

void VideoCompressor::chooseOutputPath(const QString& folder) {
  if (VideoCompressorTasks* state = compressor()) *state->defaults.outputPath = folder;
  notifyTool();
}

bool VideoCompressor::hasCompressorOptions(const InputVideo& input) {
  const CompressorOptions& o = input.compressorOptions;
  return o.deleteOriginalFile || o.formatConvertTo || o.crf || o.outputPath || o.percentage;
}

void VideoCompressor::clearCompressorOptions(InputVideo& input) { input.compressorOptions.clearOptions(); }

VideoToolPage::TrimFields VideoCompressor::trimOf(InputVideo& input) {
  return TrimFields{&input.compressorOptions.start, &input.compressorOptions.end};
}

QWidget* VideoCompressor::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoCompressorInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoCompressor::buildOptionRows() {
  VideoCompressorTasks* state = compressor();
  QList<QWidget*> rows;

  QHBoxLayout* layout = nullptr;
  QWidget* menus = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Video quality:")));
  auto* quality = new CompressPopUp(*state->defaults.crf, [this](const QString& value) { chooseQuality(value); }, false);
  quality->setObjectName(QStringLiteral("qualityMenu"));
  layout->addWidget(quality);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Video Format:")));
  auto* format = new ChangeFormatPopup(
      *state->defaults.formatConvertTo, [this](const QString& value) { chooseFormat(value); }, false, true, {QStringLiteral("flv")});
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);
  rows << menus;

  QWidget* location = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("File location:")));
  auto* folder = new PickDirectory(
      *state->defaults.outputPath, [this](const QString& value) { chooseOutputPath(value); }, false, 150, false);
  folder->setObjectName(QStringLiteral("folderMenu"));
  layout->addWidget(folder);
  layout->addStretch(1);
  rows << location;
  return rows;
}
