/*
 * Accepts drags that carry URLs and turns a drop into a list of files. Entering and leaving switch
 * the dragging state, which colours the border; a drop ends that state and starts a coroutine that
 * expands the paths and then calls the callback.
 */
#include "widgets/video_file_dropper_wrapper.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "theme.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dotted_border.h"
#include "widgets/dropped_items.h"

VideoFileDropperWrapper::VideoFileDropperWrapper(OnDropped onDropped, QWidget* child, QWidget* parent)
    : QWidget(parent), _onDropped(std::move(onDropped)), _child(child) {
  setAcceptDrops(true);
  // The border is there from the start, just transparent, so a drag changes its colour and not the
  // layout.
  _border = new DottedBorder(child, Qt::transparent, {7, 5}, 8, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(_border);
}

QColor VideoFileDropperWrapper::outlineColor() const {
  return _dragging ? QColor::fromRgba(kAccentColor) : QColor(Qt::transparent);
}

QStringList VideoFileDropperWrapper::droppedPaths(const QMimeData* mimeData) {
  QStringList paths;
  if (!mimeData) return paths;
  for (const QUrl& url : mimeData->urls()) {
    // URLs that are not local files are dropped silently, so the result can be empty even when the
    // drag had URLs.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

void VideoFileDropperWrapper::setDragging(bool dragging) {
  if (_dragging == dragging) return;
  _dragging = dragging;
  _border->setColor(outlineColor());
}

void VideoFileDropperWrapper::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  // Without accepting here, Qt would send this widget no move or drop events for the drag.
  event->acceptProposedAction();
  setDragging(true);
}

void VideoFileDropperWrapper::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void VideoFileDropperWrapper::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void VideoFileDropperWrapper::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the outline has to be cleared here.
  setDragging(false);
  // Read before the coroutine starts, since the mime data need not outlive the event.
  const QStringList paths = droppedPaths(event->mimeData());
  event->acceptProposedAction();
  // A failure (a folder gone before it was listed) reaches the catcher as an asynchronous error.
  runUnawaited(deliver(paths));
}

QCoro::Task<void> VideoFileDropperWrapper::deliver(QStringList paths) {
  // The widget may be gone once the expansion finishes, hence the check after the wait.
  QPointer<VideoFileDropperWrapper> self(this);
  QCoro::Task<QStringList> expansion = handleDroppedItems(paths);
  const QStringList files = co_await std::move(expansion);
  if (!self || !self->_onDropped) co_return;
  // A copy stays valid if the callback replaces the stored one or deletes the widget.
  const OnDropped onDropped = self->_onDropped;
  onDropped(files);
}
