/*
 * Loads a picture away from the GUI thread and paints it in a small box with rounded corners;
 * subclasses choose the path, the fallback look and the viewer. loadPicture() sets the loading
 * state and runs decodePicture() on a worker, and if that gives no image it awaits PictureReader.
 * setState() then repaints and signals. Every request that goes ahead takes a new generation
 * number, and results that carry an older one are dropped. A left click inside the box ends in
 * open(), which calls openViewer() only while viewerAvailable() holds.
 */
#include "widgets/thumbnail_view.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/picture_reader.h"
#include "widgets/editor_registry.h"
#include "widgets/squircle_border.h"

namespace {

// Runs on a worker thread, so it works on its arguments alone and touches no widget.
QImage decodePicture(const QString& path, std::optional<QSize> decodeBox) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // Turned upright, a quarter-turned picture swaps its sides.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  if (decodeBox && size.isValid() && !size.isEmpty()) {
    // The scaled size applies before the picture is turned, so the fitted size is swapped back for
    // the reader. A picture stored as 4000 by 3000 with a quarter turn counts as 3000 by 4000,
    // fits a box of 160 by 100 as 75 by 100, and is read as 100 by 75.
    const QSize fitted = ThumbnailView::fittedSize(size, *decodeBox);
    reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? fitted.transposed()
                                                                                           : fitted);
  }
  QImage image = reader.read();
  // Catches pictures whose size was not known before reading, and readers that return a slightly
  // different size.
  if (!image.isNull() && decodeBox) {
    const QSize fitted = ThumbnailView::fittedSize(image.size(), *decodeBox);
    if (image.size() != fitted) image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

QPainterPath frameShape(const QRectF& box, double radius) {
  return SquircleBorder::getPath(RRect{box, BorderRadius::circular(radius)});
}

}  // namespace

ThumbnailView::ThumbnailView(double radius, Icon hoverIcon, QWidget* parent)
    : QWidget(parent), _radius(radius), _hoverIcon(hoverIcon) {
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::PointingHandCursor);
}

void ThumbnailView::paintOutline(QPainter& painter, const QRectF& frame, double radius, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The outer shape is 2 larger on every side and its radius grows by the same 2, so the ring
  // follows the corners. The odd-even rule leaves the inner shape unpainted.
  QPainterPath ring = frameShape(frame.adjusted(-2, -2, 2, 2), radius + 2);
  ring.addPath(frameShape(frame, radius));
  ring.setFillRule(Qt::OddEvenFill);
  painter.fillPath(ring, color);
  painter.restore();
}

QSize ThumbnailView::fittedSize(QSize source, QSize box) {
  // A source without a usable size takes the whole box.
  if (source.isEmpty() || box.isEmpty()) return box.expandedTo(QSize(1, 1));
  const QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
  // Whole-number scaling can bring a side to 0: 1000 by 2 in a box of 160 by 100 gives 160 by 0,
  // which is raised to 160 by 1.
  return fitted.expandedTo(QSize(1, 1)).boundedTo(box);
}

void ThumbnailView::setState(PictureState state) {
  _state = state;
  update();
  // Sent after the state is stored, so that a connected slot reads the new one.
  emit pictureStateChanged();
}

void ThumbnailView::loadPicture(const std::optional<QString>& path, std::optional<QSize> decodeBox) {
  // A repeated request keeps a running, loaded or failed result, so a failed path is not tried
  // again. The none state is let through, since it is also the state before the first load.
  if (path == _path && decodeBox == _decodeBox && _state != PictureState::none) return;
  _path = path;
  _decodeBox = decodeBox;
  // Raised before the return for a missing path, so that clearing the picture also outdates a load
  // still running.
  const int generation = ++_generation;
  _picture = QImage();
  if (!path) {
    setState(PictureState::none);
    return;
  }
  setState(PictureState::loading);
  auto* watcher = new QFutureWatcher<QImage>(this);
  // Connected before setFuture(), so that a decode that ends at once is not missed. The watcher is
  // a child of the view and goes with it if the view is destroyed first.
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != _generation) return;  // a newer picture was asked for meanwhile
    _picture = watcher->result();
    if (_picture.isNull() && _path) {
      // A format Qt has no reader for here (HEIC, WebP, TIFF): ImageMagick makes the picture.
      runUnawaited([](QPointer<ThumbnailView> self, QString path, std::optional<QSize> box,
                      int asked) -> QCoro::Task<void> {
        // The lambda captures nothing and takes all it needs as parameters. These are copied into
        // the coroutine and outlive the wait, whereas captures would vanish with the temporary
        // lambda.
        QCoro::Task<QImage> reading = PictureReader::read(path, box);
        QImage picture = co_await std::move(reading);
        // During the wait the view may have been destroyed, which empties the QPointer, or another
        // picture may have been requested.
        if (!self || asked != self->_generation) co_return;
        if (!picture.isNull() && box) {
          picture = picture.scaled(fittedSize(picture.size(), *box), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        self->_picture = picture;
        self->setState(picture.isNull() ? PictureState::failed : PictureState::loaded);
      }(this, *_path, _decodeBox, generation));
      return;
    }
    setState(_picture.isNull() ? PictureState::failed : PictureState::loaded);
  });
  watcher->setFuture(QtConcurrent::run(decodePicture, *path, decodeBox));
}

void ThumbnailView::paintNoPicture(QPainter&, const QRectF&) const {}

void ThumbnailView::paintErrorBox(QPainter& painter, const QRectF& box, Icon icon, double size,
                                  const QColor& color) const {
  painter.fillRect(box, ThemeProvider::of(this).surface);
  IconFont::paint(painter, box, icon, size, color);
}

void ThumbnailView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(rect());
  const QPainterPath shape = frameShape(box, _radius);
  paintClipped(p, shape, [&](QPainter& q) {
    q.fillRect(box, Qt::black);
    switch (_state) {
      case PictureState::loaded: {
        // Fitted inside the box with its aspect kept.
        QSizeF fitted = QSizeF(_picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        // Centred, with black left at the sides: a picture of 100 by 100 is drawn 50 by 50 in the
        // 80 by 50 box, starting at x 15.
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        q.drawImage(target, _picture);
        break;
      }
      case PictureState::none:
        paintNoPicture(q, box);
        break;
      case PictureState::failed:
        paintFailed(q, box);
        break;
      // Only the black ground shows while loading.
      case PictureState::loading:
        break;
    }
  });
  if (_hovered) {
    // Fills the rounded shape itself, as the clip applied only to the painting above.
    p.fillPath(shape, QColor(0, 0, 0, 0x80));
    IconFont::paint(p, box, _hoverIcon, 18, Qt::white);
  }
}

void ThumbnailView::updateTooltip() {
  setToolTip(viewerAvailable() ? QString() : EditorRegistry::notAvailableText());
}

void ThumbnailView::open() {
  if (viewerAvailable()) openViewer();
}

void ThumbnailView::enterEvent(QEnterEvent*) {
  _hovered = true;
  // Asked again at each entry, as a viewer may have been registered since the last one.
  updateTooltip();
  update();
}

void ThumbnailView::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void ThumbnailView::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press even when the pointer has left it, so
  // the position is checked. Dragging out before letting go cancels the tap.
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (tap) open();
}

// ---- HoverThumbnail ----

HoverThumbnail::HoverThumbnail(QString path, std::optional<QString> thumbnailPath, QWidget* parent)
    : ThumbnailView(10, Icon::code(59791), parent) {
  setFile(std::move(path), std::move(thumbnailPath));
  // Called here and not in the base constructor because it uses viewerAvailable(), which is pure
  // virtual there and has no override in place until this class is being constructed.
  updateTooltip();
}

void HoverThumbnail::setFile(QString path, std::optional<QString> thumbnailPath) {
  _filePath = std::move(path);
  // The task runner's small picture files are shown as they are.
  loadPicture(thumbnailPath, std::nullopt);
}

bool HoverThumbnail::viewerAvailable() const { return EditorRegistry::instance().hasVideoPlayer(); }

void HoverThumbnail::paintFailed(QPainter& painter, const QRectF& box) const {
  paintErrorBox(painter, box, Icon::code(59435), 26, withOpacity(ThemeProvider::of(this).text, 0.7));
}

void HoverThumbnail::openViewer() { EditorRegistry::instance().openVideoPlayer(this, _filePath); }

// ---- HoverImageThumbnail ----

HoverImageThumbnail::HoverImageThumbnail(QString path, QWidget* parent)
    : ThumbnailView(10, Icon::code(59024), parent) {
  setFile(std::move(path));
  updateTooltip();
}

void HoverImageThumbnail::setFile(QString path) {
  _filePath = std::move(path);
  loadPicture(_filePath, kDecodeBox);
}

bool HoverImageThumbnail::viewerAvailable() const { return EditorRegistry::instance().hasImageViewer(); }

void HoverImageThumbnail::paintFailed(QPainter& painter, const QRectF& box) const {
  paintErrorBox(painter, box, Icon::code(62599), 26, withOpacity(ThemeProvider::of(this).text, 0.7));
}

void HoverImageThumbnail::openViewer() { EditorRegistry::instance().openImageViewer(this, _filePath); }

// ---- HoverAudioThumbnail ----

HoverAudioThumbnail::HoverAudioThumbnail(QString path, QString fileName, std::optional<QString> coverPath,
                                         QWidget* parent)
    : ThumbnailView(12, Icon::code(59791), parent) {
  setFile(std::move(path), std::move(fileName), std::move(coverPath));
  updateTooltip();
}

void HoverAudioThumbnail::setFile(QString path, QString fileName, std::optional<QString> coverPath) {
  _filePath = std::move(path);
  _fileName = std::move(fileName);
  _coverPath = std::move(coverPath);
  // Without a cover the state becomes none, and paintNoPicture() draws the icon.
  loadPicture(_coverPath, kDecodeBox);
}

bool HoverAudioThumbnail::viewerAvailable() const { return EditorRegistry::instance().hasAudioPlayer(); }

void HoverAudioThumbnail::paintNoPicture(QPainter& painter, const QRectF& box) const {
  const Fh& set = ThemeProvider::of(this);
  const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(12));
  painter.fillPath(shape.getOuterPath(box), set.surface);
  shape.paint(painter, box);
  // The margin of 12 leaves 56 by 26 of the 80 by 50 box, just the height of the icon.
  IconFont::paint(painter, box.adjusted(12, 12, -12, -12), Icon::code(59473), 26, withOpacity(set.text, 0.7));
}

void HoverAudioThumbnail::paintFailed(QPainter& painter, const QRectF& box) const {
  paintErrorBox(painter, box, Icon::code(59473), 25, ThemeProvider::of(this).secondaryText);
}

void HoverAudioThumbnail::openViewer() {
  EditorRegistry::instance().openAudioPlayer(this, _filePath, _coverPath, _fileName);
}
