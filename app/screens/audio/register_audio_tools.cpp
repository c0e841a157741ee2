/*
 * Ties each of the four audio tools to its page class and to the widget that sums up its output.
 */
#include "screens/audio/register_audio_tools.h"

#include "screens/audio/audio_converter.h"
#include "screens/audio/audio_merger.h"
#include "screens/audio/audio_metadata.h"
#include "screens/audio/waveform_video.h"
#include "screens/tool_registration.h"
#include "widgets/output_widgets/audio_converter_subtitle.h"
#include "widgets/output_widgets/audio_merger_subtitle.h"
#include "widgets/output_widgets/audio_metadata_subtitle.h"
#include "widgets/output_widgets/audio_waveform_subtitle.h"

void registerAudioTools() {
  // Each tool needs both calls, and they use different keys: the page goes by a text id, the
  // summary by a TaskFrom value of the same name.
  registerToolPage<AudioConverter>("audioConverter");
  registerToolSummary<AudioConverterSubtitle>(TaskFrom::audioConverter);
  registerToolPage<AudioMerger>("audioMerger");
  registerToolSummary<AudioMergerSubtitle>(TaskFrom::audioMerger);
  registerToolPage<AudioMetadata>("audioMetadata");
  registerToolSummary<AudioMetadataSubtitle>(TaskFrom::audioMetadata);
  registerToolPage<WaveformVideo>("audioWaveformVideo");
  registerToolSummary<AudioWaveformSubtitle>(TaskFrom::audioWaveformVideo);
}
