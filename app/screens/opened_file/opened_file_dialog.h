#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "screens/opened_file/opened_file_dialog_state.h"

class Accordion;
class ActivityIndicator;
class HoverIconButton;
class QVBoxLayout;
class TaskProvider;
class TextLabel;
class TileChip;

// The dialog that offers a file opened with the program to every tool of its kind: while the
// file loads, an activity indicator; then the file as a view-only tile with its trim range and
// "Trim" chip (video, audio) or its edit summary and "Edit" chip (image, GIF), and below it the
// kind's tool rows, each with the tool's panel for this file and a "Start" that queues it. A file
// that cannot be loaded shows an error text instead. Nothing of it is stored: the tasks it queued
// carry their own copies.
class OpenedFileDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 400;
  // The dialog is as high as the window less this.
  static constexpr int kHeightMargin = 50;

  // Starts loading `filepath` at once. `provider`: the state holder (else the one above `parent`).
  explicit OpenedFileDialog(QString filepath, TaskProvider* provider = nullptr, QWidget* parent = nullptr);
  ~OpenedFileDialog() override;

  OpenedFileDialogState& state() const { return *_state; }

  // Shows what the state holds now; the tool rows keep their open state across rebuilds.
  void rebuild();

  // The "Trim" chip: the kind's trim editor as a full-window sheet, from the present range (or
  // the whole file).
  void openTrim();
  // The "Edit" chip: the image editor as a full-window sheet.
  void openEditor();

  // The size is fixed when the dialog is shown; wrapped texts inside never ask for another height.
  bool hasHeightForWidth() const override { return false; }

  // The parts shown now; null (or empty) when not shown.
  ActivityIndicator* loadingIndicator() const { return _indicator; }
  TextLabel* errorText() const { return _errorText; }
  QWidget* tile() const { return _tile; }
  TextLabel* toolsHeading() const { return _heading; }
  const QList<Accordion*>& toolRows() const { return _rows; }
  Accordion* toolRow(const QString& title) const;
  TileChip* chip() const { return _chip; }
  TextLabel* trimText() const { return _trimText; }
  HoverIconButton* clearTrimButton() const { return _clearTrim; }
  TextLabel* editSummary() const { return _editSummary; }

 private:
  void buildLoaded();
  void buildFailed();
  // The row under the tile: trim range and "Trim", or edit summary and "Edit".
  void rebuildActionRow();
  QWidget* buildTile();
  // The tool's panel for this file; an edit in it rebuilds the panel so it shows the new value.
  QWidget* buildPanel(TaskFrom from);

  OpenedFileDialogState* _state;
  QVBoxLayout* _column = nullptr;
  bool _built = false;
  ActivityIndicator* _indicator = nullptr;
  TextLabel* _errorText = nullptr;
  QWidget* _tile = nullptr;
  QWidget* _actionRow = nullptr;
  QVBoxLayout* _actionRowBox = nullptr;
  TextLabel* _heading = nullptr;
  QList<Accordion*> _rows;
  TileChip* _chip = nullptr;
  TextLabel* _trimText = nullptr;
  HoverIconButton* _clearTrim = nullptr;
  TextLabel* _editSummary = nullptr;
};
