#pragma once

#include <optional>

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "models/image_editor_options.h"

// The image editor's state and rules, without widgets: the crop box in the shown image's points
// (`innerRect` inside `outerRect`, which starts at 0,0), the mirrors, the angle and the chosen
// ratio; the conversions between image pixels and shown points; what "Done" writes.
class ImageEditorController {
 public:
  struct RatioChip {
    QString name;
    double value;
  };
  static const QList<RatioChip>& ratioChips();
  static constexpr double kInset = 10;

  // `imageSize`: the picture's width and height in pixels as the tools read it (upright);
  // `record`: the input's edits as stored.
  ImageEditorController(QSizeF imageSize, ImageEditorOptions record);

  // The shown image's size in points is known: the box starts from the record's crop, or 10
  // points inside the edges. Mirrors and angle come from the record.
  void measure(QSizeF shownSize);
  QSizeF imageSize() const { return _image; }
  bool measured() const { return _measured; }

  QRectF outerRect() const { return _outer; }
  QRectF innerRect() const { return _inner; }
  // The user moved or resized the box.
  void setInnerRect(QRectF rect);
  bool cropOn() const { return _cropOn; }
  void setCropOn(bool on) { _cropOn = on; }
  bool flipX() const { return _flipX; }
  bool flipY() const { return _flipY; }
  void toggleFlipX() { _flipX = !_flipX; }
  void toggleFlipY() { _flipY = !_flipY; }
  int angle() const { return _angle; }
  void rotateLeft() { _angle = ((_angle - 90) % 360 + 360) % 360; }
  void rotateRight() { _angle = (_angle + 90) % 360; }
  double ratio() const { return _ratio; }
  // A chip: "Free" only frees the box; a ratio puts the largest box of it at the top left.
  void chooseRatio(double value);
  // Whether the box is where the editor put it on its own (never moved, resized or re-shaped).
  bool boxUntouched() const { return !_touched; }

  // "Done": the crop (null when off, or when a new box was never touched), mirrors and angle
  // written into `record`; its location and delete choice stay.
  void apply(ImageEditorOptions& record) const;

  // Conversions between a rectangle in pixels of an image of `imageSize` and the same in points
  // of that image shown at `shownSize`.
  static QRectF toPoints(const QRectF& pixels, QSizeF imageSize, QSizeF shownSize);
  static QRectF toPixels(const QRectF& points, QSizeF imageSize, QSizeF shownSize);
  // The size the picture is shown at inside `area`: as large as fits whichever way it is turned.
  static QSizeF shownSize(QSizeF imageSize, QSizeF area);

 private:
  QSizeF _image;
  ImageEditorOptions _record;
  QRectF _outer;
  QRectF _inner;
  bool _measured = false;
  bool _cropOn = true;
  bool _flipX = false;
  bool _flipY = false;
  int _angle = 0;
  double _ratio = 0;
  bool _touched = false;
};
