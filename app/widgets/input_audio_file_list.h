#pragma once

#include <functional>

#include "providers/task_base.h"
#include "widgets/input_file_list.h"
#include "widgets/input_audio_file_tile.h"

class InputAudio;

// The input list of an audio tool page (the audio twin of InputVideoFileList, with a view under
// each tile's main row when `belowRowBuilder` is given). Empty, it offers "Drop or click to add
// Audio files ". (Named InputAudioFileList: the state holder's record list type already takes
// the name InputAudioList.)
class InputAudioFileList : public InputFileList {
  Q_OBJECT

 public:
  using File = std::shared_ptr<InputAudio>;
  struct Params {
    InputAudioList files;
    InputAudioList* selected = nullptr;  // the tool's selection, owned by the state holder
    bool selectable = true;
    bool showStart = true;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    std::function<void(const File&)> onOpenTrim;
    std::function<QWidget*(const File&)> trailingBuilder;
    std::function<QWidget*(const File&)> belowRowBuilder;
    std::function<void(const InputAudioList&)> onRemove;
    std::function<void(const InputAudioList&)> onStart;
    std::function<void(const QStringList& paths)> onAddFiles;
    std::function<void()> onChanged;
    std::function<void(int oldIndex, int newIndex)> onReorder;
    std::function<void(const File&)> onClearOptions;
    std::function<bool(const File&)> hasOptions;
  };

  static QString dropAreaText();

  explicit InputAudioFileList(Params params, QWidget* parent = nullptr);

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
  InputAudioFileTile::Params paramsFor(int index);
  void onTileSelect(const File& file, bool value);
  void onTileRemove(const File& file);
  void onTileStart(const File& file);
  void changed();

  Params _params;
};
