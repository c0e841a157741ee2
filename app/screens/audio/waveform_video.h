#pragma once

#include <memory>

#include <QColor>
#include <QString>
#include <qcoro/qcorotask.h>

#include "providers/tools/audio/audio_waveform_tasks.h"
#include "screens/audio/audio_tool_page.h"

class WVBackgroundImage;
class WVColorPicker;

// The waveform video page: the background (colour or picture) with the video size and ratio,
// the wave's mode, shape and colour over the tool's audio inputs; "Start" queues the selection,
// else every input. Every control writes the tool-wide options and announces the field it wrote;
// the controls showing it follow in place. The size fields follow WaveformSizeRules.
class WaveformVideo : public AudioToolPage {
  Q_OBJECT

 public:
  explicit WaveformVideo(QWidget* parent = nullptr);
  WaveformVideo(TaskProvider* provider, QWidget* parent);

  AudioWaveformTasks* tasks() const;

  // The page's controls, callable without a click.
  void setWidth(int width);
  void setHeight(int height);
  void chooseRatio(const QString& ratio);
  void setUseImageSize(std::optional<bool> value);
  void setBackgroundColor(const QColor& colour);
  void chooseSolidColor();
  // A picked picture: measured first; one whose size cannot be read is refused with a toast and
  // changes nothing.
  QCoro::Task<void> pickBackground(QString path);
  void setWaveColor(const QColor& colour);
  void setMode(const QString& mode);
  void setType(const QString& type);

  // The swatches of the option rows shown.
  WVBackgroundImage* backgroundSwatch() const;
  WVColorPicker* waveColorSwatch() const;

  // Whether a file has options of its own (the trim is not an option).
  static bool hasWaveformOptions(const InputAudio& input);
  static constexpr const char* kUnreadablePictureText = "This picture's size cannot be read.";

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputAudio>& input) override;
  bool hasOptions(const InputAudio& input) const override { return hasWaveformOptions(input); }
  bool hasTool() const override { return tasks() != nullptr; }
  List& selection() override { return tasks()->selected; }
  bool deleteOriginal() const override { return *tasks()->defaults.deleteOriginalFiles; }
  void setDeleteOriginal(bool value) override;
  void bindDeleteOriginal(QWidget* toggle) override;
  void clearOptions(InputAudio& input) override { input.audioWaveformOptions.clearOptions(); }
  bool hasTrim() const override { return true; }
  TrimFields trimOf(InputAudio& input) override;

 private:
  void setSize(QSize size);
};
