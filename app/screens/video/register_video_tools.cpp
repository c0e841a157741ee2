/*
 * Fills two registries for the video tools: a page type under a string screen id, and a summary
 * type under a TaskFrom value. The registrations come in pairs, page first and then the summary
 * for the same tool. The two keys are separate, so a new tool needs both calls, and nothing here
 * derives one key from the other.
 */
#include "screens/video/register_video_tools.h"

#include "screens/tool_registration.h"
#include "screens/video/video_audio_extractor.h"
#include "screens/video/video_change_speed.h"
#include "screens/video/video_compressor.h"
#include "screens/video/video_converter.h"
#include "screens/video/video_flip_rotate.h"
#include "screens/video/video_gif_maker.h"
#include "screens/video/video_merger.h"
#include "screens/video/video_resizer.h"
#include "widgets/output_widgets/audio_extractor_subtitle.h"
#include "widgets/output_widgets/change_speed_subtitle.h"
#include "widgets/output_widgets/compressor_subtitle.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/output_widgets/flip_rotate_subtitle.h"
#include "widgets/output_widgets/gif_maker_subtitle.h"
#include "widgets/output_widgets/merger_subtitle.h"
#include "widgets/output_widgets/resizer_subtitle.h"

void registerVideoTools() {
  registerToolPage<VideoConverter>("videoConverter");
  registerToolSummary<ConverterSubtitle>(TaskFrom::videoConverter);
  registerToolPage<VideoCompressor>("videoCompressor");
  registerToolSummary<CompressorSubtitle>(TaskFrom::videoCompressor);
  registerToolPage<VideoChangeSpeed>("videoChangeSpeed");
  registerToolSummary<ChangeSpeedSubtitle>(TaskFrom::videoChangeSpeed);
  // The screen id and the task value differ for this tool: "videoAudioExtractor" opens the page,
  // while its summary is filed under audioExtractor.
  registerToolPage<VideoAudioExtractor>("videoAudioExtractor");
  registerToolSummary<AudioExtractorSubtitle>(TaskFrom::audioExtractor);
  registerToolPage<VideoFlipRotate>("videoFlipRotate");
  registerToolSummary<FlipRotateSubtitle>(TaskFrom::videoFlipRotate);
  // Here too the keys differ, "videoGifMaker" against gifMaker, so neither can be rewritten to
  // match the other by pattern.
  registerToolPage<VideoGifMaker>("videoGifMaker");
  registerToolSummary<GifMakerSubtitle>(TaskFrom::gifMaker);
  registerToolPage<VideoMerger>("videoMerger");
  registerToolSummary<MergerSubtitle>(TaskFrom::videoMerger);
  registerToolPage<VideoResizer>("videoResizer");
  registerToolSummary<ResizerSubtitle>(TaskFrom::videoResizer);
}
