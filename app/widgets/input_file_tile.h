#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "widgets/icons.h"

class ClearOptionsLink;
class FileNameText;
class HoverIconButton;
class InputAudio;
class InputImage;
class InputVideo;
class MediaInformation;
class OptionsStripRow;
class QHBoxLayout;
class SquircleCheckbox;
class TaskProviderBase;
class TextLabel;
class ThumbnailView;
class TileChip;

// What the input tiles of every kind share: one row of the input list showing a file with its
// checkbox (or drag handle), thumbnail, name and facts, the "Remove file" and "Start" buttons,
// and below it the options strip with the individual options panel and the clear link. The tile
// rebuilds its content when it gets new parameters, when its panel opens or closes, and when
// the state holder notifies its file's id (and no other notification).
class InputFileTile : public QWidget {
  Q_OBJECT

 public:
  // The parameters every kind of tile takes besides its record and its builders.
  struct Common {
    bool isSelected = false;
    std::function<void(bool)> onSelect;
    std::function<void()> onRemove;
    std::function<void()> onStart;
    bool selectable = true;
    bool showStart = true;
    bool hasOptions = false;
    // Present (with any value): a view-only tile without checkbox, handle, remove and start.
    std::optional<bool> viewOnly;
  };

  const QString& fileId() const { return _fileId; }
  bool isExpanded() const { return _expanded; }
  // Opens or closes the individual options panel (a rebuild).
  void setExpanded(bool expanded);
  // How many times the content was built.
  int buildCount() const { return _buildCount; }
  // Builds the content anew from the record and the parameters. A value written in the open
  // panel builds nothing: the panel follows the options itself, and the clear link comes or goes
  // through setHasOptions.
  void rebuild();

  // Shows or hides the clear link as the file's own options come or go, without a rebuild.
  void setHasOptions(bool hasOptions);

  // The parts of the last build; null when not shown.
  SquircleCheckbox* checkbox() const { return _checkbox; }
  QWidget* dragHandle() const { return _dragHandle; }
  HoverIconButton* removeButton() const { return _removeButton; }
  HoverIconButton* startButton() const { return _startButton; }
  ThumbnailView* thumbnail() { return thumbnailView(); }
  FileNameText* nameText() const { return _name; }
  const QStringList& facts() const { return _facts; }
  OptionsStripRow* stripRow() const { return _stripRow; }
  QWidget* optionsPanel() const { return _panel; }
  // The clear link while it shows (its place under an open panel is kept while it is hidden).
  ClearOptionsLink* clearLink() const { return _common.hasOptions ? _clearLink : nullptr; }
  // The "Trim" or "Edit" chip.
  TileChip* chip() const { return _chip; }

 protected:
  // The spacings that differ between the kinds.
  struct Metrics {
    int leadingGap;    // after the checkbox or handle
    int thumbnailGap;  // after the thumbnail
    int stripIndent;   // the strip lines up with the file name
    int closingSpace;  // under everything
    int toggleArrowGap;  // between "Individual options" and its arrow
  };

  InputFileTile(QString fileId, Metrics metrics, QWidget* parent);

  const Common& common() const { return _common; }
  void setCommon(Common common) { _common = std::move(common); }

  // The kind's thumbnail, kept for the tile's life.
  virtual ThumbnailView* thumbnailView() = 0;
  // Hands the thumbnail the record's picture path (a new thumbnail or cover shows after it).
  virtual void syncThumbnail() = 0;
  virtual QString filePath() const = 0;
  virtual QStringList factTexts() const = 0;
  virtual QWidget* buildBelowRow() { return nullptr; }
  virtual bool showsStrip() const = 0;
  // Adds the kind's items to the strip row.
  virtual void fillStripRow(QHBoxLayout* row) = 0;
  // The individual options panel, or null without a builder.
  virtual QWidget* buildOptionsPanel() = 0;
  virtual void clearOptions() = 0;

  // "Individual options" in capitals at 11, `toggleArrowGap` of space and the down arrow of 18,
  // in the accent while the panel is open and in `text` otherwise.
  QWidget* makeOptionsToggle() const;
  // A chip; the tile remembers it as its chip.
  TileChip* makeChip(Icon icon, const QString& label, std::function<void()> onTap);
  // The state holder this tile listens to (null outside one).
  TaskProviderBase* provider() const { return _providerGuard ? _provider : nullptr; }

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildNow();
  void buildContent();
  ClearOptionsLink* makeClearLink();
  QWidget* buildMainRow();
  QWidget* buildStrip();
  void attachToProvider();

  QString _fileId;
  Metrics _metrics;
  Common _common;
  bool _expanded = false;
  int _buildCount = 0;
  bool _rebuilding = false;
  bool _rebuildAgain = false;
  TaskProviderBase* _provider = nullptr;
  QPointer<QObject> _providerGuard;
  QMetaObject::Connection _providerConnection;
  QPointer<QWidget> _content;
  QStringList _facts;
  SquircleCheckbox* _checkbox = nullptr;
  QWidget* _dragHandle = nullptr;
  HoverIconButton* _removeButton = nullptr;
  HoverIconButton* _startButton = nullptr;
  FileNameText* _name = nullptr;
  OptionsStripRow* _stripRow = nullptr;
  QWidget* _panel = nullptr;
  ClearOptionsLink* _clearLink = nullptr;
  TileChip* _chip = nullptr;
};

// The tile of one input of a kind (InputVideo, InputAudio, InputImage). What differs by kind:
// - video: the thumbnail of the video; facts are the duration, the resolution (when the file has
//   a video stream), the size and the bit rate (when known); the strip always ends in "Trim";
// - audio: the cover or a music icon; facts are the duration, the size, the bit rate (when a
//   whole number) and the sample rate (when the file has an audio stream); "Trim" comes only
//   with a trailing control; a view of the page's may stand under the main row;
// - image: the picture; facts are width " x " height, the size and the extension in capitals;
//   the strip ends in the editor's summary ("APPLIED: ROTATE") and the "Edit" chip that opens
//   the image editor.
// The strip shows with a panel builder or a trailing control: the panel toggle, the trailing
// control, then the kind's chips.
template <class Input>
class InputFileTileOf : public InputFileTile {
 public:
  using File = std::shared_ptr<Input>;
  struct Params : Common {
    File file;
    std::function<QWidget*(const File&)> optionsPanelBuilder;
    std::function<void(const File&)> onOpenTrim;
    std::function<QWidget*(const File&)> trailingBuilder;
    std::function<QWidget*(const File&)> belowRowBuilder;
    std::function<void(const File&)> onClearOptions;
  };

  explicit InputFileTileOf(Params params, QWidget* parent = nullptr);

  // New parameters from the list: a rebuild.
  void setParams(Params params);
  const Params& params() const { return _params; }

  // The editor's summary of the last build (null without a strip).
  TextLabel* editSummary() const
    requires std::is_same_v<Input, InputImage>
  {
    return _editSummary;
  }
  // Opens the image editor for the file; when it completes, the file's id is notified so this
  // tile shows the new summary.
  void openEditor()
    requires std::is_same_v<Input, InputImage>;

 protected:
  ThumbnailView* thumbnailView() override { return _thumbnail; }
  void syncThumbnail() override;
  QString filePath() const override;
  QStringList factTexts() const override;
  QWidget* buildBelowRow() override;
  bool showsStrip() const override;
  void fillStripRow(QHBoxLayout* row) override;
  QWidget* buildOptionsPanel() override;
  void clearOptions() override;

 private:
  static Metrics metrics();
  static ThumbnailView* makeThumbnail(const Input& file, QWidget* parent);
  // The kind's part at the end of the strip row, with the free space when no toggle leads.
  void addKindChips(QHBoxLayout* row);
  TileChip* makeTrimChip();

  Params _params;
  ThumbnailView* _thumbnail;
  TextLabel* _editSummary = nullptr;
};

using InputVideoFileTile = InputFileTileOf<InputVideo>;
using InputAudioFileTile = InputFileTileOf<InputAudio>;
using InputImageFileTile = InputFileTileOf<InputImage>;

// The facts a tile shows under the file name, by kind.
namespace InputFacts {

QStringList video(const MediaInformation& info);
QStringList audio(const MediaInformation& info);
QStringList image(const InputImage& image);

}  // namespace InputFacts
