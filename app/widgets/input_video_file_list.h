#pragma once

#include <functional>

#include "providers/task_base.h"
#include "widgets/input_file_list.h"
#include "widgets/input_video_file_tile.h"

class InputVideo;

// The input list of a video tool page: the tiles of `files`, kept in step with the tool's
// selection (`selected`, changed in place) and the per-file actions; the mergers pass
// `onReorder` and get draggable rows. Empty, it offers "Drop or click to add video files ".
class InputVideoFileList : public InputFileList {
  Q_OBJECT

 public:
  using File = std::shared_ptr<InputVideo>;
  struct Params {
    InputVideoList files;
    bool selectable = true;
    bool showStart = true;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    std::function<void(const File&)> onOpenTrim;
    std::function<QWidget*(const File&)> trailingBuilder;
    std::function<void(const InputVideoList&)> onRemove;
    std::function<void(const InputVideoList&)> onStart;
    std::function<void(const QStringList& paths)> onAddFiles;
    std::function<void()> onChanged;
    InputVideoList* selected = nullptr;  // the tool's selection, owned by the state holder
    std::function<void(int oldIndex, int newIndex)> onReorder;
    std::function<void(const File&)> onClearOptions;
    std::function<bool(const File&)> hasOptions;
  };

  static QString dropAreaText();

  explicit InputVideoFileList(Params params, QWidget* parent = nullptr);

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
  InputVideoFileTile::Params paramsFor(int index);
  void onTileSelect(const File& file, bool value);
  void onTileRemove(const File& file);
  void onTileStart(const File& file);
  void changed();

  Params _params;
};
