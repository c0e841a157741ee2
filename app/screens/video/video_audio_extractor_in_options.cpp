/*
 * Lays out the controls that edit one input's audio extraction options: a row of menus with the
 * delete switch beneath. Folder, format and delete use the shared pattern of valueOf() to seed a
 * control, setter() to write and bind() to follow the field. The track menu is wired by hand,
 * reading and writing the input's own record directly.
 */
#include "screens/video/video_audio_extractor_in_options.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/options_model.h"
#include "utils/task_helper/media_information.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/audio_format_popup.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"

VideoAudioExtractorInOptions::VideoAudioExtractorInOptions(std::shared_ptr<InputVideo> video,
                                                           std::function<void()> onChanged, QWidget* parent,
                                                           TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::audioExtractorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoAudioExtractorInOptions"));
  buildOnce();
}

void VideoAudioExtractorInOptions::buildFor(AudioExtractorTasks&) {
  using O = AudioExtractorOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QHBoxLayout* row = panelRow(14);
  const QList<QVariantMap> tracks = AudioExtractorTasks::audioTracks(input().mediaInformation);
  // With no track or a single one there is nothing to choose, so the menu is left out; two tracks
  // are enough to show it.
  if (tracks.size() > 1) {
    auto* track = new AudioTracksPopUp(
        own().trackNo,
        [this](const QVariantMap& chosen) {
          // A map without a numeric "index" yields 0, the same value that hasExtractorOptions()
          // treats as no track chosen.
          own().trackNo = chosen.value(QStringLiteral("index")).toInt();
          // The write above bypasses setter(), so the changed field has to be named here.
          changed(OptionsModel::fieldOf(&O::trackNo));
        },
        true, tracks);
    // The callback refreshes the menu from the record. QPointer turns null once the menu is
    // destroyed, so a late call does nothing instead of touching a deleted widget.
    follow(&O::trackNo, [this, guard = QPointer<AudioTracksPopUp>(track)] {
      if (guard) guard->setValue(own().trackNo);
    });
    track->setObjectName(QStringLiteral("trackMenu"));
    row->addWidget(labelledColumn(QStringLiteral("Audio Track:"), track, 100));
  }
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150));
  auto* format = new AudioFormatPopup(valueOf(&O::format), setter(&O::format), true);
  bind(format, &O::format);
  format->setObjectName(QStringLiteral("formatMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Format:"), format, 100));
  row->addStretch(1);
  column->addLayout(row);
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Stops a narrow panel from squeezing the switch below its preferred width.
  remove->setMinimumWidth(remove->sizeHint().width());
  column->addWidget(remove, 0, Qt::AlignLeft);
}
