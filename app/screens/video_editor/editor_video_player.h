#pragma once

#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "screens/video_editor/playground_rects.h"

class ClipPlayer;
class VideoEditorProvider;

namespace PlaygroundUi {

class BlurBackdrop;
class CropArea;
class ImportCard;

// The editor's preview: the import card, the crop box over the whole picture while a cropped
// clip is paused, or else the frame the export makes of the clip: the output frame of the
// playground's ratio holding the (cropped) picture fitted and centred, the rest in the padding
// colour or a blurred copy of the picture. It redraws when its rebuild key ("veVideo") is pending
// in the editor state, and when the padding changes.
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
  // The box the picture is shown in: P while the crop is edited, else the output frame.
  QWidget* frame() const { return _frame; }
  // The blurred copy of the picture behind it, shown with the "blur" fill.
  BlurBackdrop* backdrop() const { return _backdrop; }
  // The window through which the picture is seen (all of the frame but in cropped playback).
  QWidget* pictureWindow() const { return _window; }
  // The current clip's picture view, or null.
  QWidget* currentView() const { return _current; }
  // The picture the current view shows now, as drawn; null without one.
  QImage shownPicture() const;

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
  // The output frame's free area: the padding colour, or black under the blurred copy.
  void applyFill(bool outputFrame, bool hasView);
  // A new blurred copy soon, at most one per kBackdropEvery.
  void scheduleBackdrop();
  void takeBackdrop();

  VideoEditorProvider& _provider;
  PlaygroundRects::Form _form = PlaygroundRects::Form::importCard;
  ImportCard* _card = nullptr;
  QWidget* _frame = nullptr;
  QWidget* _window = nullptr;
  BlurBackdrop* _backdrop = nullptr;
  CropArea* _cropArea = nullptr;
  QWidget* _current = nullptr;
  QPointer<QWidget> _stackedView;
  std::vector<View> _views;
  // The padding the frame shows, to see a change that came without the key.
  QString _shownPadding;
  QTimer _backdropTimer;
  QElapsedTimer _backdropTaken;
};

}  // namespace PlaygroundUi
