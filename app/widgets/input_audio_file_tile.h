#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "widgets/input_file_tile.h"

class HoverAudioThumbnail;
class InputAudio;
class MediaInformation;

// The tile of one input audio file: facts are the duration, the size, the bit rate (when a whole
// number) and the sample rate (when the file has an audio stream). It may show a view of the
// page's under its main row; its strip shows the panel toggle and, with a trailing control,
// that control and the "Trim" chip.
class InputAudioFileTile : public InputFileTile {
  Q_OBJECT

 public:
  using File = std::shared_ptr<InputAudio>;
  struct Params {
    File file;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    bool isSelected = false;
    std::function<void(bool)> onSelect;
    std::function<void()> onRemove;
    std::function<void()> onStart;
    bool selectable = true;
    bool showStart = true;
    std::function<void(const File&)> onOpenTrim;
    std::function<QWidget*(const File&)> trailingBuilder;
    std::function<QWidget*(const File&)> belowRowBuilder;
    bool hasOptions = false;
    std::function<void(const File&)> onClearOptions;
    std::optional<bool> viewOnly;
  };

  explicit InputAudioFileTile(Params params, QWidget* parent = nullptr);

  void setParams(Params params);
  const Params& params() const { return _params; }

  static QStringList audioFacts(const MediaInformation& info);

 protected:
  ThumbnailView* thumbnailView() override;
  void syncThumbnail() override;
  QString filePath() const override;
  QStringList factTexts() const override;
  QWidget* buildBelowRow() override;
  bool showsStrip() const override;
  void fillStripRow(QHBoxLayout* row) override;
  QWidget* buildOptionsPanel() override;
  void clearOptions() override;

 private:
  void applyCommon();

  Params _params;
  HoverAudioThumbnail* _thumbnail;
};
