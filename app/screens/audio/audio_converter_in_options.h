#pragma once

#include <functional>
#include <memory>

#include "models/input_audio.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "widgets/input_options_panel.h"

// The audio converter's panel for one input: its format, bit rate, sample rate, folder and
// "delete original", each showing the file's own value or the tool-wide one. A sample rate
// the file's format cannot write becomes the nearest one it can.
class AudioConverterInOptions : public ToolOptionsPanel<AudioConverterTasks> {
  Q_OBJECT

 public:
  explicit AudioConverterInOptions(std::shared_ptr<InputAudio> audio, std::function<void()> onChanged = {},
                                   QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(AudioConverterTasks& tool) override;

 private:
  void setFormat(const QString& format);
  void setSampleRate(const QString& key);
};
