/*
 * Shows one picture in a zoomable view that fills the widget, with a close pill on top. The
 * constructor only starts the loading; the image reaches the view once it is decoded. Closing goes
 * through closeViewer, which waits for the window to return to its normal size and then closes the
 * dialog. Both coroutines hold guarded pointers, because the screen may be gone when they resume.
 */
#include "screens/viewers/image_view_screen.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "screens/viewers/close_pill.h"
#include "screens/viewers/image_loader.h"
#include "screens/viewers/viewer_window.h"
#include "screens/viewers/zoomable_image_view.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dialog_box.h"

namespace {

// A picture that could not be read arrives as a null image and is passed on as such.
QCoro::Task<void> loadInto(QPointer<ZoomableImageView> view, QString path) {
  QCoro::Task<QImage> loading = ImageLoader::load(path);
  const QImage image = co_await std::move(loading);
  if (view) view->setImage(image);
}

// The shared pointer keeps the window object alive through the wait, even if the screen is deleted
// meanwhile.
QCoro::Task<void> closeScreen(QPointer<ImageViewScreen> screen, std::shared_ptr<ViewerWindow> window) {
  if (window) {
    QCoro::Task<void> normal = window->toNormalSize();
    co_await std::move(normal);
  }
  if (screen) closeDialog(screen);
}

}  // namespace

ImageViewScreen::ImageViewScreen(QString path, QWidget* parent) : ImageViewScreen(std::move(path), nullptr, parent) {}

ImageViewScreen::ImageViewScreen(QString path, std::shared_ptr<ViewerWindow> window, QWidget* parent)
    : QWidget(parent), _window(window ? std::move(window) : std::make_shared<AppViewerWindow>(this)) {
  setObjectName(QStringLiteral("imageViewScreen"));
  setFocusPolicy(Qt::StrongFocus);
  _view = new ZoomableImageView(this);
  _view->setObjectName(QStringLiteral("imageView"));
  // A click on the picture keeps the keyboard in the viewer, so Escape still reaches it.
  _view->setFocusPolicy(Qt::ClickFocus);
  _pill = new ClosePill([this] { closeViewer(); }, this);
  _pill->setObjectName(QStringLiteral("imageViewClosePill"));
  _pill->move(20, 40);
  _pill->raise();
  runUnawaited(loadInto(_view, std::move(path)));
}

void ImageViewScreen::closeViewer() {
  // The screen stays up during the wait, so a second click or Escape could otherwise start another
  // close.
  if (_closing) return;
  _closing = true;
  runUnawaited(closeScreen(this, _window));
}

void ImageViewScreen::resizeEvent(QResizeEvent*) { _view->setGeometry(rect()); }

void ImageViewScreen::showEvent(QShowEvent*) {
  setFocus(Qt::OtherFocusReason);
  // The layer that shows the screen moves the focus once it is shown; the keys belong here.
  QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void ImageViewScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
    closeViewer();
    return;
  }
  QWidget::keyPressEvent(event);
}
