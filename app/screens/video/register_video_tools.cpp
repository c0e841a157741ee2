#include "screens/video/register_video_tools.h"

#include "providers/screen_registry.h"
#include "screens/video/video_compressor.h"
#include "screens/video/video_coverter.h"
#include "screens/video/video_merger.h"
#include "screens/video/video_resizer.h"
#include "widgets/output_widgets/compressor_subtitle.h"
#include "widgets/output_widgets/coverter_subtitle.h"
#include "widgets/output_widgets/merger_subtitle.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/output_widgets/resizer_subtitle.h"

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

void registerVideoTools() {
  registerPage<VideoCoverter>("videoConverter");
  registerSummary<CoverterSubtitle>(TaskFrom::videoConverter);
  registerPage<VideoCompressor>("videoCompressor");
  registerSummary<CompressorSubtitle>(TaskFrom::videoCompressor);
  registerPage<VideoMerger>("videoMerger");
  registerSummary<MergerSubtitle>(TaskFrom::videoMerger);
  registerPage<VideoResizer>("videoResizer");
  registerSummary<ResizerSubtitle>(TaskFrom::videoResizer);
}
