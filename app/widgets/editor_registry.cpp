/*
 * Opens viewers and editors through factories kept in one shared registry. An open method first
 * checks its factory and the context, so a refusal builds no widget. Otherwise the factory makes
 * the view, which goes to showSheet, or for audio into an OverlayLayer on the context's window.
 */
#include "widgets/editor_registry.h"

#include <QWidget>

#include "models/input_image.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/overlay_layer.h"
#include "widgets/sheet.h"

EditorRegistry& EditorRegistry::instance() {
  static EditorRegistry registry;
  return registry;
}

bool EditorRegistry::openVideoPlayer(QWidget* context, const QString& path) const {
  if (!_videoPlayer || !context) return false;
  // The sheet's task is not awaited: true means that opening was started, not that the view has
  // closed.
  runUnawaited(showSheet(context, _videoPlayer(path)));
  return true;
}

bool EditorRegistry::openImageViewer(QWidget* context, const QString& path) const {
  if (!_imageViewer || !context) return false;
  runUnawaited(showSheet(context, _imageViewer(path)));
  return true;
}

bool EditorRegistry::openAudioPlayer(QWidget* context, const QString& path,
                                     const std::optional<QString>& coverPath, const QString& fileName) const {
  if (!_audioPlayer || !context) return false;
  QWidget* player = _audioPlayer(path, coverPath, fileName);
  auto* layer = new OverlayLayer(context->window(), OverlayLayer::Barrier::blocking, player);
  layer->setObjectName(QStringLiteral("audioPlayerLayer"));
  // The player covers the whole window: it places its card itself and takes the clicks outside it.
  layer->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
  layer->open();
  return true;
}

bool EditorRegistry::openImageEditor(QWidget* context, std::shared_ptr<InputImage> image,
                                     std::function<void()> onEdited) const {
  if (!_imageEditor || !context) return false;
  // The editor works on the caller's shared image, not on a copy, and onEdited is only passed on
  // here.
  runUnawaited(showSheet(context, _imageEditor(std::move(image), std::move(onEdited))));
  return true;
}

QString EditorRegistry::notAvailableText() { return QStringLiteral("Not available in this version"); }
