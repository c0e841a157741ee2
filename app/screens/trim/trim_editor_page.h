#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "widgets/icons.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim/trim_range.h"

class HoverIconButton;
class QLabel;
class QVBoxLayout;
class TrimProviderBase;
class ZoomSlider;

// What the audio and the video trim editor pages share: the keys' focus holder, the header with
// Close and Done, the failure text, the button bar (time readout; back, play and forward; marker
// and zoom), the timeline and the bottom bar. "Done" hands the range to `onTrimmed`, none when it
// is the whole file (the opener closes the page), with a time still being typed taken first;
// "Close" and Escape close it with nothing and restore the window size.
class TrimEditorPage : public QWidget {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;
  // The range chosen, or none when it is the whole file.
  using OnTrimmed = std::function<void(std::optional<TrimRange::Range> range)>;
  using RestoreSize = std::function<QCoro::Task<void>()>;

  TrimParts::Timeline* timeline() const { return _timeline; }
  TrimParts::BottomBar* bottomBar() const { return _bottomBar; }
  QWidget* focusHolder() const;
  QString timeText() const;

  QCoro::Task<void> close();
  void done();

 protected:
  // Takes the state holder (it lives and goes with the page) and lays out the focus holder and
  // the header titled `title` in column(). `restoreSize` defaults to the window's normal size.
  TrimEditorPage(const QString& title, TrimProviderBase* provider, OnTrimmed onTrimmed, RestoreSize restoreSize,
                 QWidget* parent);

  struct BarButton {
    Icon icon;
    QString tooltip;
    std::function<void()> onTap;
  };

  QVBoxLayout* column() const { return _column; }
  // The failure text's label (hidden until failed), for the page to place.
  QLabel* makeFailureLabel();
  // The bar under the picture: the readout, `back`, play/pause and `forward`, the marker button
  // and the zoom slider.
  QWidget* makeButtonBar(QWidget* parent, BarButton back, BarButton forward);
  // The timeline over `underLayer` and the bottom bar, added to `layout`.
  void addTimeline(QVBoxLayout* layout, const TrimParts::Timeline::Style& style, QWidget* underLayer, QWidget* parent);
  // Follows the state holder: rebuild() on each change, the focus on request; then rebuilds.
  // The page's constructor calls it last.
  void follow();

  // Shows the failure text while the file failed (hides it otherwise); answers whether it did.
  bool showFailure();
  // The play glyph and the buttons' colour by the playing state; the readout, timeline and
  // bottom bar redrawn for the window's width.
  void refreshParts();
  virtual void rebuild() = 0;

  void showEvent(QShowEvent* event) override;
  // The timeline follows the window's width (the least zoom fits the file to it).
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Escape closes the editor, as it closes the viewers (a field takes its own Escape first).
  void keyPressEvent(QKeyEvent* event) override;

  TrimParts::FocusHolder* _focusHolder;
  TrimParts::Header* _header;
  TrimParts::TimeReadout* _readout = nullptr;

 private:
  void takeFocus();

  TrimProviderBase* _trim;
  OnTrimmed _onTrimmed;
  RestoreSize _restoreSize;
  QVBoxLayout* _column;
  QLabel* _failure = nullptr;
  HoverIconButton* _back = nullptr;
  HoverIconButton* _play = nullptr;
  HoverIconButton* _forward = nullptr;
  HoverIconButton* _marker = nullptr;
  ZoomSlider* _zoom = nullptr;
  TrimParts::Timeline* _timeline = nullptr;
  TrimParts::BottomBar* _bottomBar = nullptr;
  bool _closing = false;
};
