#pragma once

#include <QRectF>

#include "widgets/resizable_box.h"

class VideoEditorProvider;

namespace PlaygroundUi {

// The crop box over the paused preview, laid over the preview rectangle P (the widget's own
// area): the current clip's crop, moved inside it and resized by its corners, with the rest of P
// dimmed. Each change is written to the clip at once. Shows nothing while the current clip has
// no crop size. It redraws when its rebuild key ("veCropArea") is pending in the editor state.
class CropArea : public ResizableBox {
  Q_OBJECT

 public:
  static constexpr double kBorderWidth = 3;

  explicit CropArea(VideoEditorProvider& provider, QWidget* parent = nullptr);

  // Whether a box is shown (a current clip with a crop size).
  bool showsBox() const { return _showsBox; }
  // Reads the crop and the lock from the editor state again.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onChanged();

  VideoEditorProvider& _provider;
  bool _showsBox = false;
};

}  // namespace PlaygroundUi
