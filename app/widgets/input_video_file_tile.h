#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "widgets/input_file_tile.h"

class HoverThumbnail;
class InputVideo;
class MediaInformation;

// The tile of one input video: facts are the duration, the resolution (when the file has a
// video stream), the size and the bit rate (when known). Its strip shows the panel toggle, the
// page's trailing control and always the "Trim" chip.
class InputVideoFileTile : public InputFileTile {
  Q_OBJECT

 public:
  using File = std::shared_ptr<InputVideo>;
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
    bool hasOptions = false;
    std::function<void(const File&)> onClearOptions;
    std::optional<bool> viewOnly;
  };

  explicit InputVideoFileTile(Params params, QWidget* parent = nullptr);

  // New parameters from the list: a rebuild.
  void setParams(Params params);
  const Params& params() const { return _params; }

  static QStringList videoFacts(const MediaInformation& info);

 protected:
  ThumbnailView* thumbnailView() override;
  void syncThumbnail() override;
  QString filePath() const override;
  QStringList factTexts() const override;
  bool showsStrip() const override;
  void fillStripRow(QHBoxLayout* row) override;
  QWidget* buildOptionsPanel() override;
  void clearOptions() override;

 private:
  void applyCommon();

  Params _params;
  HoverThumbnail* _thumbnail;
};
