#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "screens/image/image_editor_controller.h"

class InputImage;
class QLabel;
class ResizableBox;
class TextLabel;
class ToggleSwitch;

// The picture as the editor shows it: fitted into the widget (room kept for a quarter turn),
// turned by the angle about its centre and then mirrored, with the crop box in the picture's
// own coordinates drawn and dragged through the same turn.
class ImageEditorPreview : public QWidget {
  Q_OBJECT

 public:
  ImageEditorPreview(ImageEditorController& state, std::function<void()> onBoxChanged, QWidget* parent = nullptr);

  void setImage(QImage image);
  const QImage& image() const { return _image; }
  ResizableBox* box() const { return _box; }
  // The shown picture's size for the widget's current size.
  QSizeF shownSize() const;
  // Picture points to widget points.
  QTransform toWidget() const;
  // Brings the box up to date with the state.
  void sync();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ImageEditorController& _state;
  QImage _image;
  ResizableBox* _box;
};

// The image editor: crop box, ratio chips, mirrors and quarter turns for one input; "Done"
// writes them into the input's editor record and calls `onEdited`; "Back" leaves it unchanged.
class ImageEditorScreen : public QWidget {
  Q_OBJECT

 public:
  ImageEditorScreen(std::shared_ptr<InputImage> image, std::function<void()> onEdited, QWidget* parent = nullptr);

  ImageEditorController& state() { return _state; }
  ImageEditorPreview* preview() const { return _preview; }
  // Sets the shown size now (the screen does it 500 ms after it is first shown).
  void measure();
  void done();
  void back();
  void chooseRatio(double value);
  void setCropOn(bool on);
  void toggleFlipX();
  void toggleFlipY();
  void rotateLeft();
  void rotateRight();
  // Whether the picture has been read (or found unreadable).
  bool pictureLoaded() const { return _loaded; }

 protected:
  void showEvent(QShowEvent* event) override;
  // The screen covers the page it is opened over.
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLeftPanel(QWidget* panel);
  void refresh();

  std::shared_ptr<InputImage> _image;
  std::function<void()> _onEdited;
  ImageEditorController _state;
  ImageEditorPreview* _preview = nullptr;
  QWidget* _chips = nullptr;
  TextLabel* _angleLabel = nullptr;
  ToggleSwitch* _cropSwitch = nullptr;
  QWidget* _flipXButton = nullptr;
  QWidget* _flipYButton = nullptr;
  bool _measureScheduled = false;
  bool _loaded = false;
  bool _closing = false;
};
