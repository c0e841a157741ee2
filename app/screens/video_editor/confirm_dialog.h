#pragma once

#include <functional>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class MyColorPicker;
class MyTextField;
class OverlayLayer;
class PickDirectory;
class VideoEditorProvider;

namespace PlaygroundUi {

class ExportButton;

// The export dialog's content (400 by 300, scrolling): "Export video", the output folder, the
// padding colour, the file name and "Export". Every choice is written to the editor state at
// once and kept when the dialog closes. The dialog follows every change of the editor state.
class ConfirmDialog : public QWidget {
  Q_OBJECT

 public:
  ConfirmDialog(VideoEditorProvider& editor, std::function<void()> onExport, QWidget* parent = nullptr);

  static constexpr QSize kSize{400, 300};
  static constexpr QSize kOutsideArea{400, 500};
  // A press outside this rectangle (window coordinates) closes the dialog: the 400 by 500 area
  // about the window's centre.
  static QRect pressArea(QSize windowSize);

  // Shows `dialog` in the UI kit's dialog frame over `context`'s window; a press outside
  // pressArea closes it without exporting. Returns the frame's layer (null without a context).
  static OverlayLayer* open(QWidget* context, ConfirmDialog* dialog);

  PickDirectory* folderChooser() const { return _folder; }
  MyColorPicker* colorChooser() const { return _color; }
  MyTextField* fileNameField() const { return _fileName; }
  ExportButton* exportButton() const { return _export; }
  // Shows the editor state's values.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _write(const std::function<void()>& change);

  VideoEditorProvider& _editor;
  PickDirectory* _folder = nullptr;
  MyColorPicker* _color = nullptr;
  MyTextField* _fileName = nullptr;
  ExportButton* _export = nullptr;
  QPointer<OverlayLayer> _layer;
};

}  // namespace PlaygroundUi
