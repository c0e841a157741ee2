#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include "models/input_audio.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "widgets/input_options_panel.h"

// The waveform tool's panel for one input: background, size and ratio, mode, shape, colour,
// folder and "delete original", each showing the file's own value or the tool-wide one. Edits
// write only the file's record; the size fields follow WaveformSizeRules on the values the
// panel shows.
class AudioWaveformVideoInOptions : public ToolOptionsPanel<AudioWaveformTasks> {
  Q_OBJECT

 public:
  explicit AudioWaveformVideoInOptions(std::shared_ptr<InputAudio> audio, std::function<void()> onChanged = {},
                                       QWidget* parent = nullptr, TaskProvider* provider = nullptr);

  // The panel's edits, callable without a click.
  void setWidth(int width);
  void setHeight(int height);
  void chooseRatio(const QString& ratio);
  void setUseImageSize(std::optional<bool> value);
  void setBackgroundColor(const QColor& colour);
  void chooseSolidColor();
  QCoro::Task<void> pickBackground(QString path);

 protected:
  void buildFor(AudioWaveformTasks& tool) override;

 private:
  // The file's own picture record, else the tool's.
  std::optional<ImageWithSize> resolvedPicture(const AudioWaveformTasks& tool) const;
  std::function<void(const QColor&)> colourWriter(std::optional<QString> AudioWaveformOptions::*field) const;

  std::shared_ptr<InputAudio> _file;
  std::function<void()> _onChanged;
  // The resolved values at the last build.
  QSize _size;
  QString _ratio;
  std::optional<ImageWithSize> _picture;
};
