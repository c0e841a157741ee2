#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class HoverIconButton;
class MyPopupMenuButton;
class TextLabel;
class ThinSlider;
class VideoEditorProvider;

namespace PlaygroundUi {

struct ButtonsBarState;

// The editor's tool bar: time, speed, audio track, clip and crop tools, zoom and transport.
// It redraws when its rebuild key ("veButtonBar") is pending in the editor state.
class ButtonsBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;

  explicit ButtonsBar(VideoEditorProvider& provider, QWidget* parent = nullptr);

  // Reads the editor state again.
  void refresh();

  // The icon button with this tooltip ("Add Clip", "Play/pause", ...), or null.
  HoverIconButton* button(const QString& tooltip) const;
  QWidget* speedButton() const { return _speed; }
  QString speedText() const;
  QString timeText() const;
  // Null while the current clip's file has fewer than two audio streams.
  MyPopupMenuButton* audioTrackButton() const;
  QStringList audioTrackEntries() const { return _audioTracks; }
  ThinSlider* zoomSlider() const { return _zoom; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onChanged();
  void placeTransport();
  void rebuildAudioMenu(const QStringList& tracks);
  void addClip();

  VideoEditorProvider& _provider;
  TextLabel* _position = nullptr;
  TextLabel* _duration = nullptr;
  QWidget* _speed = nullptr;
  QWidget* _audioSlot = nullptr;
  MyPopupMenuButton* _audio = nullptr;
  QStringList _audioTracks;
  QList<HoverIconButton*> _buttons;
  HoverIconButton* _crop = nullptr;
  HoverIconButton* _play = nullptr;
  QList<HoverIconButton*> _dimmedWhilePlaying;
  QWidget* _transport = nullptr;
  ThinSlider* _zoom = nullptr;
};

}  // namespace PlaygroundUi
