#pragma once

#include <functional>
#include <optional>

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "widgets/icons.h"

class ClearOptionsLink;
class FileNameText;
class HoverIconButton;
class OptionsStripRow;
class QHBoxLayout;
class SquircleCheckbox;
class TaskProviderBase;
class ThumbnailView;
class TileChip;

// What the three input tiles share: one row of the input list showing a file with its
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
  // Builds the content anew from the record and the parameters.
  void rebuild();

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
  ClearOptionsLink* clearLink() const { return _clearLink; }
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
  QWidget* buildMainRow();
  QWidget* buildStrip();
  void attachToProvider();

  QString _fileId;
  Metrics _metrics;
  Common _common;
  bool _expanded = false;
  int _buildCount = 0;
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
