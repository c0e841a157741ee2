#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class DottedBorder;
class QMimeData;

// Makes a whole page a drop target for files and folders: while a drag is over it, a dashed
// outline in the accent colour surrounds the child; a drop hands the dropped files (each folder
// replaced by the plain files under it) to `onDropped`. A folder that vanished before it was
// listed ends the drop with "The folder does not exist." (reported, `onDropped` not called).
class VideoFileDropperWrapper : public QWidget {
  Q_OBJECT

 public:
  using OnDropped = std::function<void(const QStringList& paths)>;

  VideoFileDropperWrapper(OnDropped onDropped, QWidget* child, QWidget* parent = nullptr);

  void setOnDropped(OnDropped onDropped) { _onDropped = std::move(onDropped); }
  QWidget* child() const { return _child; }
  bool isDragging() const { return _dragging; }
  // The outline's colour now: the accent while dragging, transparent otherwise.
  QColor outlineColor() const;

  // The local paths of a drop, in the order the platform delivers them.
  static QStringList droppedPaths(const QMimeData* mimeData);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setDragging(bool dragging);
  QCoro::Task<void> deliver(QStringList paths);

  OnDropped _onDropped;
  QWidget* _child;
  DottedBorder* _border;
  bool _dragging = false;
};
