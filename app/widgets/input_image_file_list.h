#pragma once

#include <functional>
#include <optional>

#include "providers/task_base.h"
#include "widgets/input_file_list.h"
#include "widgets/input_image_file_tile.h"

class InputImage;

// The input list of an image tool page (the image twin of InputVideoFileList, never
// reorderable). Empty, it offers "Drop or click to add image files " with `allowedExtensions`
// (the GIF compressor gives "gif" alone) or the seven still-image extensions.
class InputImageFileList : public InputFileList {
  Q_OBJECT

 public:
  using File = std::shared_ptr<InputImage>;
  struct Params {
    InputImageList files;
    bool selectable = true;
    bool showStart = true;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    std::function<void(const InputImageList&)> onRemove;
    InputImageList* selected = nullptr;  // the tool's selection, owned by the state holder
    std::function<void(const InputImageList&)> onStart;
    std::function<void(const QStringList& paths)> onAddFiles;
    std::function<void()> onChanged;
    std::optional<QStringList> allowedExtensions;
    std::function<void(const File&)> onClearOptions;
    std::function<bool(const File&)> hasOptions;
  };

  static QString dropAreaText();

  explicit InputImageFileList(Params params, QWidget* parent = nullptr);

  // A rebuild of the page: new parameters, tiles kept by file id.
  void setParams(Params params);
  const Params& params() const { return _params; }

 protected:
  int fileCount() const override;
  QString fileIdAt(int index) const override;
  InputFileTile* createTile(int index) override;
  void updateTile(InputFileTile* tile, int index) override;
  QString dropText() const override;
  QStringList dropExtensions() const override;
  void addPicked(const QStringList& paths) override;
  bool hasReorder() const override;
  void reorder(int oldIndex, int newIndex) override;

 private:
  InputImageFileTile::Params paramsFor(int index);
  void onTileSelect(const File& file, bool value);
  void onTileRemove(const File& file);
  void onTileStart(const File& file);
  void changed();

  Params _params;
};
