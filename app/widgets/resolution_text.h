#pragma once

#include "widgets/subtitle_text.h"

class MediaInformation;

// The first video stream's width, " x " and height, as a SubtitleText. Only for media with a
// video stream.
class ResolutionText : public SubtitleText {
  Q_OBJECT

 public:
  explicit ResolutionText(const MediaInformation& media, QWidget* parent = nullptr);
};
