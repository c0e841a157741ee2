#pragma once

#include <memory>

#include "providers/tools/audio/audio_converter_tasks.h"
#include "screens/audio/audio_tool_page.h"

// The audio converter page: a chip per format, the bit-rate and sample-rate menus over the
// converter's inputs; "Convert all" (or "Convert Selected (n)") queues them.
class AudioConverter : public OptionsToolPage<AudioToolPage, AudioConverterTasks> {
  Q_OBJECT

 public:
  // The state holder above `parent`.
  explicit AudioConverter(QWidget* parent = nullptr);
  AudioConverter(TaskProvider* provider, QWidget* parent);

  // A new format; a sample rate the new format's encoder cannot write becomes the nearest one
  // it can, so every offered pair runs.
  void chooseFormat(const QString& format);
  // A new sample rate, as the current format keeps it.
  void chooseSampleRate(const QString& key);

  // Whether a file has options of its own (the trim is not an option).
  static bool hasConverterOptions(const InputAudio& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputAudio>& input) override;
  bool hasOptions(const InputAudio& input) const override { return hasConverterOptions(input); }
};
