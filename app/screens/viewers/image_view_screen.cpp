#include "screens/viewers/image_view_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "providers/theme_provider.h"
#include "screens/viewers/image_loader.h"
#include "screens/viewers/viewer_window.h"
#include "screens/viewers/zoomable_image_view.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dialog_box.h"
#include "widgets/my_back_button.h"

namespace {

// A pill of the window colour around the "Close" link.
class Pill : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeProvider::of(this).window);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }
};

QCoro::Task<void> loadInto(QPointer<ZoomableImageView> view, QString path) {
  QCoro::Task<QImage> loading = ImageLoader::load(path);
  const QImage image = co_await std::move(loading);
  if (view) view->setImage(image);
}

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
  _view = new ZoomableImageView(this);
  _view->setObjectName(QStringLiteral("imageView"));
  _pill = new Pill(this);
  _pill->setObjectName(QStringLiteral("imageViewClosePill"));
  auto* row = new QHBoxLayout(_pill);
  row->setContentsMargins(14, 6, 14, 6);
  row->addWidget(new MyBackButton(QStringLiteral("Close"), [this] { closeViewer(); }, _pill));
  _pill->adjustSize();
  _pill->move(20, 40);
  _pill->raise();
  runUnawaited(loadInto(_view, std::move(path)));
}

void ImageViewScreen::closeViewer() {
  if (_closing) return;
  _closing = true;
  runUnawaited(closeScreen(this, _window));
}

void ImageViewScreen::resizeEvent(QResizeEvent*) { _view->setGeometry(rect()); }
