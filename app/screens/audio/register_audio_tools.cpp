#include "screens/audio/register_audio_tools.h"

#include "providers/screen_registry.h"
#include "screens/audio/audio_converter.h"
#include "screens/audio/audio_merger.h"
#include "screens/audio/audio_metadata.h"
#include "screens/audio/waveform_video.h"
#include "widgets/output_widgets/audio_coverter_subtitle.h"
#include "widgets/output_widgets/audio_merger_subtitle.h"
#include "widgets/output_widgets/audio_metadata_subtitle.h"
#include "widgets/output_widgets/audio_waveform_subtitle.h"
#include "widgets/output_widgets/output_summary_registry.h"

namespace {

template <typename Page>
void registerPage(const char* screenId) {
  ScreenRegistry::instance().registerPage(QString::fromLatin1(screenId),
                                          [](QWidget* parent) { return new Page(parent); });
}

template <typename Summary>
void registerSummary(TaskFrom from) {
  OutputSummaryRegistry::instance().registerSummary(
      from, [](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
        return new Summary(file, pending, parent);
      });
}

}  // namespace

void registerAudioTools() {
  registerPage<AudioConverter>("audioConverter");
  registerSummary<AudioCoverterSubtitle>(TaskFrom::audioConverter);
  registerPage<AudioMerger>("audioMerger");
  registerSummary<AudioMergerSubtitle>(TaskFrom::audioMerger);
  registerPage<AudioMetadata>("audioMetadata");
  registerSummary<AudioMetadataSubtitle>(TaskFrom::audioMetadata);
  registerPage<WaveformVideo>("audioWaveformVideo");
  registerSummary<AudioWaveformSubtitle>(TaskFrom::audioWaveformVideo);
}
