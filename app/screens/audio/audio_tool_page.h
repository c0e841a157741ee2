#pragma once

#include "models/input_audio.h"
#include "widgets/input_tool_page.h"

// The page form of the audio tools: the input-kind frame over InputAudio, rebuilt on the key
// all audio pages share ("audioConverter") as well as on its own screen id, trimming with the
// audio trim editor once one is registered.
class AudioToolPage : public InputToolPageOf<InputAudio> {
  Q_OBJECT

 protected:
  AudioToolPage(TaskFrom from, TaskProvider* provider, QWidget* parent);

  QWidget* createTrimEditor(const File& input, Duration start, Duration end, OnTrimmed onTrimmed) override;
  bool trimAvailable() const override;
  QString trimUnavailableText() const override;
};
