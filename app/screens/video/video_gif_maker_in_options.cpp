/*
 * Lays out one input's GIF settings: folder, frame rate and size in a row, with "delete original"
 * below. Most controls follow the common pattern of valueOf(), setter() and bind() on one field.
 * The frame rate differs, because a file may hold "copy", which is no number to show; both its
 * start value and its binding then fall back to the page's rate.
 */
#include "screens/video/video_gif_maker_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/option_bounds.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/numeric_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/resolution_pop_up.h"

VideoGifMakerInOptions::VideoGifMakerInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                               QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::gifMakerOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoGifMakerInOptions"));
  buildOnce();
}

void VideoGifMakerInOptions::buildFor(GifMakerTasks& tool) {
  using O = GifMakerOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QHBoxLayout* row = panelRow(12);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150));

  // A file rate of "copy" shows the page's rate, as an unset one does.
  const std::optional<QString>& ownFps = own().framerate;
  // With a page rate of "30", a file rate of "24" picks "24", while "copy" or no rate picks "30".
  // The default is dereferenced unchecked, so the tool must always hold a frame rate.
  const QString shown = ownFps && *ownFps != QLatin1String("copy") ? *ownFps : *tool.defaults.framerate;
  auto* fps = new NumericTextField(
      GifMakerTasks::shownFps(shown), [this](int typed) { set(&O::framerate, GifMakerTasks::storedFps(typed)); },
      QStringLiteral("30"));
  fps->setObjectName(QStringLiteral("fpsField"));
  fps->setRange(OptionBounds::kGifFps);
  fps->setBoxSize(QSize(50, 24));
  // The value passed in is ignored and the file's own rate is read again, so that "copy" gets the
  // same fallback as above. The tool is fetched anew on each call instead of capturing `tool`;
  // without one the field keeps what it shows.
  bind(fps, &O::framerate, [this](NumericTextField* field, const QString&) {
    const std::optional<QString>& rate = own().framerate;
    GifMakerTasks* gif = tasks();
    if (!gif) return;
    field->setValue(GifMakerTasks::shownFps(rate && *rate != QLatin1String("copy") ? *rate : *gif->defaults.framerate));
  });
  row->addWidget(labelledColumn(QStringLiteral("FPS:"), fps, 150));

  // The menu labelled "Resolution:" edits `quality`, the same field as the page's menu.
  auto* size = new ResolutionPopUp(valueOf(&O::quality), setter(&O::quality), true);
  bind(size, &O::quality);
  size->setObjectName(QStringLiteral("resolutionMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Resolution:"), size, 150));
  row->addStretch(1);
  column->addLayout(row);
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  column->addWidget(remove, 0, Qt::AlignLeft);
}
