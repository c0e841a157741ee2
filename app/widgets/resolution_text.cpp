/*
 * Shows the media's resolution text, or nothing when it has none.
 */
#include "widgets/resolution_text.h"

#include "utils/task_helper/media_information.h"

ResolutionText::ResolutionText(const MediaInformation& media, QWidget* parent)
    : SubtitleText(media.resolution().value_or(QString()), false, parent) {}
