#pragma once

#include <functional>

#include <QPixmap>
#include <QWidget>

class HoverIconButton;
class TextLabel;

// The flip / rotate choice as the page and the per-file panel show it: the sample picture
// mirrored and turned as the task would, the two flip buttons (on: accent background) and the
// rotate left / right buttons under "Rotate: <degrees>°". The owner stores each change and hands
// the values stored back (setFlipHorizontal, ...): the controls show them in place.
class FlipRotateControls : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    bool flipHorizontal = false;
    bool flipVertical = false;
    int rotation = 0;
    std::function<void(bool)> onFlipHorizontal{};  // the new value
    std::function<void(bool)> onFlipVertical{};
    std::function<void(int)> onRotation{};  // the new rotation, 0 to 359
    bool compact = false;  // the panel's size: an 80 preview and smaller buttons
  };

  explicit FlipRotateControls(Params params, QWidget* parent = nullptr);

  bool flipHorizontal() const { return _params.flipHorizontal; }
  bool flipVertical() const { return _params.flipVertical; }
  int rotation() const { return _params.rotation; }
  // The owner's values now: the preview, the buttons and the label show them.
  void setFlipHorizontal(bool value);
  void setFlipVertical(bool value);
  void setRotation(int value);

  // The rotate buttons' results: a quarter turn back or on, kept within 0 to 359.
  static int rotatedLeft(int rotation);
  static int rotatedRight(int rotation);
  // "Rotate: 90°".
  static QString rotateLabel(int rotation);
  // The sample picture as the task would turn it: mirrored first, then turned clockwise.
  static QPixmap previewPicture(bool flipHorizontal, bool flipVertical, int rotation);

 private:
  // The preview, the buttons and the label anew from the values.
  void refresh();

  Params _params;
  QWidget* _preview = nullptr;
  HoverIconButton* _horizontal = nullptr;
  HoverIconButton* _vertical = nullptr;
  TextLabel* _rotateLabel = nullptr;
};
