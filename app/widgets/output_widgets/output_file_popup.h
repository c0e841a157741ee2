#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "models/output_file.h"

class MyPopupMenuButton;
class MyPopupMenuEntry;

// The menu of a finished output: a three-dot button (squircle outline, full strength and the
// surface colour under the pointer) that opens "Reveal in Finder", "Open file", "Show info" and
// "Remove from history". The two file actions do nothing for a record without an output path;
// the last one does nothing without `onDelete`. "Reveal in Finder" keeps its label and shows the
// file in the desktop's file manager.
class OutputFilePopup : public QWidget {
  Q_OBJECT

 public:
  // What the file actions run; the desktop's by default (openFileByOS, showFileinExplorer).
  struct Openers {
    std::function<void(const QString& path)> open;
    std::function<void(const QString& path)> reveal;
  };

  static constexpr int kIconSize = 24;
  static constexpr int kInset = 2;

  OutputFilePopup(OutputFile outputFile, std::function<void()> onDelete = {}, QWidget* parent = nullptr);

  // Tests put recorders here; an empty Openers restores the desktop's.
  static void setOpeners(Openers openers);

  static void revealInFinder(const OutputFile& file);
  static void openFile(const OutputFile& file);
  // The record's facts in a modal box over the window of `context`.
  static void showInfo(QWidget* context, const OutputFile& file);

  // The menu's entries, in order, built as the menu opens.
  QList<MyPopupMenuEntry*> buildItems();
  void openMenu();

  bool isHovered() const { return _isHovered; }
  MyPopupMenuButton* button() const { return _button; }
  bool hasDeleteCallback() const { return static_cast<bool>(_onDelete); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  OutputFile _outputFile;
  std::function<void()> _onDelete;
  bool _isHovered = false;
  MyPopupMenuButton* _button;
};
