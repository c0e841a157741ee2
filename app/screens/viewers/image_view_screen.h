#pragma once

#include <memory>

#include <QWidget>

class ViewerWindow;
class ZoomableImageView;

// One picture over the whole window, zoomable and movable, with "Close" in a pill at the top
// left. Escape closes it as "Close" does. Pictures Qt cannot read (HEIC, WebP, ...) are converted
// by ImageMagick first.
class ImageViewScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ImageViewScreen(QString path, QWidget* parent = nullptr);
  ImageViewScreen(QString path, std::shared_ptr<ViewerWindow> window, QWidget* parent = nullptr);

  ZoomableImageView* imageView() const { return _view; }
  QWidget* closePill() const { return _pill; }
  // "Close": restores the normal size, then closes.
  void closeViewer();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ZoomableImageView* _view;
  QWidget* _pill;
  std::shared_ptr<ViewerWindow> _window;
  bool _closing = false;
};
