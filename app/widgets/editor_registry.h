#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

class InputImage;
class QWidget;

// The viewers and the image editor that the input tiles open. Each is registered by the code
// that builds it; until then the tiles open nothing and their tooltips say so.
class EditorRegistry {
 public:
  // Full-window pages, shown through showSheet; each closes itself.
  using VideoPlayerFactory = std::function<QWidget*(const QString& path)>;
  using ImageViewerFactory = std::function<QWidget*(const QString& path)>;
  using ImageEditorFactory =
      std::function<QWidget*(std::shared_ptr<InputImage> image, std::function<void()> onEdited)>;
  // A dialog over the page; it closes itself.
  using AudioPlayerFactory = std::function<QWidget*(const QString& path, const std::optional<QString>& coverPath,
                                                    const QString& fileName)>;

  static EditorRegistry& instance();

  // An empty function removes the entry.
  void setVideoPlayer(VideoPlayerFactory factory) { _videoPlayer = std::move(factory); }
  void setImageViewer(ImageViewerFactory factory) { _imageViewer = std::move(factory); }
  void setAudioPlayer(AudioPlayerFactory factory) { _audioPlayer = std::move(factory); }
  void setImageEditor(ImageEditorFactory factory) { _imageEditor = std::move(factory); }

  bool hasVideoPlayer() const { return static_cast<bool>(_videoPlayer); }
  bool hasImageViewer() const { return static_cast<bool>(_imageViewer); }
  bool hasAudioPlayer() const { return static_cast<bool>(_audioPlayer); }
  bool hasImageEditor() const { return static_cast<bool>(_imageEditor); }

  // Each opens its view over the window of `context` and answers true, or answers false when
  // nothing is registered for it (then nothing happens).
  bool openVideoPlayer(QWidget* context, const QString& path) const;
  bool openImageViewer(QWidget* context, const QString& path) const;
  // As a dialog with a fully transparent barrier that a click outside does not close.
  bool openAudioPlayer(QWidget* context, const QString& path, const std::optional<QString>& coverPath,
                       const QString& fileName) const;
  bool openImageEditor(QWidget* context, std::shared_ptr<InputImage> image, std::function<void()> onEdited) const;

  // The tooltip of a control whose view is not registered.
  static QString notAvailableText();

 private:
  EditorRegistry() = default;

  VideoPlayerFactory _videoPlayer;
  ImageViewerFactory _imageViewer;
  AudioPlayerFactory _audioPlayer;
  ImageEditorFactory _imageEditor;
};
