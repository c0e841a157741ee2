#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgets/icons.h"

class QPainter;

// The 80 by 50 picture of an input tile: the picture fitted on black inside squircle corners,
// and, while the pointer is over it, a black veil at 50 % with a white icon of 18; a tap opens
// the viewer. Pictures are decoded on a worker thread; a picture that cannot be loaded shows
// the kind's error box. The 2-wide outline outside the frame is drawn by the tile (paintOutline).
class ThumbnailView : public QWidget {
  Q_OBJECT

 public:
  enum class PictureState { none, loading, loaded, failed };

  static constexpr int kWidth = 80;
  static constexpr int kHeight = 50;
  // Images and cover pictures are decoded to fit twice the box (160 by 100), however large or
  // oddly shaped: a 4 by 4096 picture becomes 1 by 100, not 160 by 163840.
  static constexpr QSize kDecodeBox{2 * kWidth, 2 * kHeight};
  // `source` shrunk or grown to fit inside `box`, its aspect kept, each side at least 1.
  static QSize fittedSize(QSize source, QSize box);

  double cornerRadius() const { return _radius; }
  bool isHovered() const { return _hovered; }
  PictureState pictureState() const { return _state; }
  const QImage& picture() const { return _picture; }
  // The tap: opens the viewer when one is registered.
  void open();
  virtual bool viewerAvailable() const = 0;

  // The 2-wide outline in the set's border colour just outside a frame at `frame`.
  static void paintOutline(QPainter& painter, const QRectF& frame, double radius, const QColor& color);

  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

 signals:
  void pictureStateChanged();

 protected:
  ThumbnailView(double radius, Icon hoverIcon, QWidget* parent);

  // Shows the picture at `path` (none: the kind's empty look), decoded to fit `decodeBox` when
  // given, else as it is. The same path again keeps what is shown.
  void loadPicture(const std::optional<QString>& path, std::optional<QSize> decodeBox);
  virtual void paintNoPicture(QPainter& painter, const QRectF& box) const;
  virtual void paintFailed(QPainter& painter, const QRectF& box) const = 0;
  virtual void openViewer() = 0;
  void updateTooltip();

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  // The error box: the set's surface with an icon.
  void paintErrorBox(QPainter& painter, const QRectF& box, Icon icon, double size, const QColor& color) const;

 private:
  void setState(PictureState state);

  double _radius;
  Icon _hoverIcon;
  bool _hovered = false;
  bool _pressed = false;
  PictureState _state = PictureState::none;
  std::optional<QString> _path;
  std::optional<QSize> _decodeBox;
  QImage _picture;
  int _generation = 0;
};

// The video tile's thumbnail: the picture made for the input (none yet: the empty black frame);
// opens the video player.
class HoverThumbnail : public ThumbnailView {
  Q_OBJECT

 public:
  HoverThumbnail(QString path, std::optional<QString> thumbnailPath, QWidget* parent = nullptr);

  void setFile(QString path, std::optional<QString> thumbnailPath);
  bool viewerAvailable() const override;

 protected:
  void paintFailed(QPainter& painter, const QRectF& box) const override;
  void openViewer() override;

 private:
  QString _filePath;
};

// The image tile's thumbnail: the image itself; opens the image viewer.
class HoverImageThumbnail : public ThumbnailView {
  Q_OBJECT

 public:
  explicit HoverImageThumbnail(QString path, QWidget* parent = nullptr);

  void setFile(QString path);
  bool viewerAvailable() const override;

 protected:
  void paintFailed(QPainter& painter, const QRectF& box) const override;
  void openViewer() override;

 private:
  QString _filePath;
};

// The audio tile's thumbnail: the cover picture, or the music icon on a squircle while there is
// none; opens the audio player as a dialog.
class HoverAudioThumbnail : public ThumbnailView {
  Q_OBJECT

 public:
  HoverAudioThumbnail(QString path, QString fileName, std::optional<QString> coverPath, QWidget* parent = nullptr);

  void setFile(QString path, QString fileName, std::optional<QString> coverPath);
  bool viewerAvailable() const override;

 protected:
  void paintNoPicture(QPainter& painter, const QRectF& box) const override;
  void paintFailed(QPainter& painter, const QRectF& box) const override;
  void openViewer() override;

 private:
  QString _filePath;
  QString _fileName;
  std::optional<QString> _coverPath;
};
