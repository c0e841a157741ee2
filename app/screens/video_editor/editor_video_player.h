#pragma once

#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "screens/video_editor/playground_rects.h"

class ClipPlayer;
class VideoEditorProvider;

namespace PlaygroundUi {

class CropArea;
class ImportCard;

// The editor's preview: the import card, the paused view with its crop box, or the playing output frame.
// It redraws when its rebuild key ("veVideo") is pending in the editor state.
//
// One picture view per player is made once and kept; a form change only moves and shows views,
// so playback, which asks for a redraw on every tick, costs no more than a geometry check.
class EditorVideoPlayer : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMargin = 12;

  explicit EditorVideoPlayer(VideoEditorProvider& provider, QWidget* parent = nullptr);
  ~EditorVideoPlayer() override;

  // Reads the editor state again and lays the preview out in its current form.
  void refresh();

  PlaygroundRects::Form form() const { return _form; }
  ImportCard* importCard() const { return _card; }
  CropArea* cropArea() const { return _cropArea; }
  // The box the picture is shown in: P while paused, the output frame while playing.
  QWidget* frame() const { return _frame; }
  // The window through which the picture is seen (all of the frame but in cropped playback).
  QWidget* pictureWindow() const { return _window; }
  // The current clip's picture view, or null.
  QWidget* currentView() const { return _current; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct View {
    QString path;
    ClipPlayer* player = nullptr;
    QPointer<QWidget> widget;
    // Made for a player that is still opening its file (not yet among the editor's players).
    bool opening = false;
  };

  void onChanged();
  void onPlayerCreated(const QString& path, ClipPlayer* player);
  QWidget* makeView(const QString& path, ClipPlayer* player, bool opening);
  QWidget* viewFor(const QString& path, ClipPlayer* player);
  void placeOpeningViews();
  void dropStaleViews();
  void setGeometryIfChanged(QWidget* widget, const QRect& geometry);

  VideoEditorProvider& _provider;
  PlaygroundRects::Form _form = PlaygroundRects::Form::importCard;
  ImportCard* _card = nullptr;
  QWidget* _frame = nullptr;
  QWidget* _window = nullptr;
  CropArea* _cropArea = nullptr;
  QWidget* _current = nullptr;
  QPointer<QWidget> _stackedView;
  std::vector<View> _views;
};

}  // namespace PlaygroundUi
