/*
 * Forwards the page's trimming hooks to VideoTrimOpener, whose registered editor decides the
 * outcome.
 */
#include "screens/video/video_tool_page.h"

#include <utility>

#include "widgets/trim_opener.h"

QWidget* VideoToolPage::createTrimEditor(const File& input, Duration start, Duration end, OnTrimmed onTrimmed) {
  // The opener takes the end before the start, the reverse of this method's own order.
  return VideoTrimOpener::create(QStringLiteral("Trim video"), input->path, input->mediaInformation.duration(), end,
                                 start, std::move(onTrimmed));
}

bool VideoToolPage::trimAvailable() const { return VideoTrimOpener::isAvailable(); }

QString VideoToolPage::trimUnavailableText() const { return VideoTrimOpener::notAvailableText(); }
