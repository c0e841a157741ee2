#pragma once

#include "models/input_video.h"
#include "widgets/input_tool_page.h"

// The page form of the per-input video tools: the input-kind frame over InputVideo, trimming
// with the video trim editor ("Trim video") once one is registered.
class VideoToolPage : public InputToolPageOf<InputVideo> {
  Q_OBJECT

 protected:
  using InputToolPageOf<InputVideo>::InputToolPageOf;

  QWidget* createTrimEditor(const File& input, Duration start, Duration end, OnTrimmed onTrimmed) override;
  bool trimAvailable() const override;
  QString trimUnavailableText() const override;
};
