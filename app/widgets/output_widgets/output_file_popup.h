#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "models/output_file.h"
#include "utils/os_open.h"

class MyPopupMenuButton;
class MyPopupMenuEntry;

// The menu of a finished output: a three-dot button (squircle outline, full strength and the
// surface colour under the pointer) that opens "Show in File Manager", "Open file", "Show info"
// and "Remove from history". The two file actions do nothing for a record without an output
// path and tell the user with a toast when the desktop could not do them; the last one does
// nothing without `onDelete`.
class OutputFilePopup : public QWidget {
  Q_OBJECT

 public:
  // What the file actions run; the desktop's by default (openFileByOS, showFileinExplorer).
  struct Openers {
    std::function<QCoro::Task<OsOpenResult>(const QString& path)> open;
    std::function<QCoro::Task<OsOpenResult>(const QString& path)> reveal;
  };

  // The toasts of a failed file action.
  static QString openFailedText();
  static QString revealFailedText();

  static constexpr int kIconSize = 24;
  static constexpr int kInset = 2;

  OutputFilePopup(OutputFile outputFile, std::function<void()> onDelete = {}, QWidget* parent = nullptr);

  // Tests put recorders here; an empty Openers restores the desktop's.
  static void setOpeners(Openers openers);

  // Run the file action on the record's output; a failure shows a toast over `context`'s window.
  static void revealInFileManager(QWidget* context, const OutputFile& file);
  static void openFile(QWidget* context, const OutputFile& file);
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
