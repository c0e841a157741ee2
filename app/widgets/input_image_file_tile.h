#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "widgets/input_file_tile.h"

class HoverImageThumbnail;
class InputImage;
class TextLabel;

// The tile of one input image: facts are the width " x " height, the size and the extension in
// capitals. With an options panel its strip shows the panel toggle, the image editor's summary
// ("APPLIED: ROTATE") and the "Edit" chip that opens the image editor.
class InputImageFileTile : public InputFileTile {
  Q_OBJECT

 public:
  using File = std::shared_ptr<InputImage>;
  struct Params {
    File file;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    bool isSelected = false;
    std::function<void(bool)> onSelect;
    std::function<void()> onRemove;
    std::function<void()> onStart;
    bool selectable = true;
    bool showStart = true;
    bool hasOptions = false;
    std::function<void(const File&)> onClearOptions;
    std::optional<bool> viewOnly;
  };

  explicit InputImageFileTile(Params params, QWidget* parent = nullptr);

  void setParams(Params params);
  const Params& params() const { return _params; }
  // The summary of the last build (null without a strip).
  TextLabel* editSummary() const { return _editSummary; }

  static QStringList imageFacts(const InputImage& image);
  // Opens the image editor for the file; when it completes, the file's id is notified so this
  // tile shows the new summary.
  void openEditor();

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
  HoverImageThumbnail* _thumbnail;
  TextLabel* _editSummary = nullptr;
};
