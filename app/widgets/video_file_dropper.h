#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// The click-to-pick area an empty input list shows: a box 80 high with a dashed squircle outline
// and, centred, an icon beside the text. A click opens the file picker for several files of the
// allowed extensions and hands the picked paths to `onPicked` (nothing when cancelled). It takes
// no drops itself: the page's drop wrapper takes them.
class VideoFileDropper : public QWidget {
  Q_OBJECT

 public:
  using OnPicked = std::function<void(const QStringList& paths)>;

  VideoFileDropper(OnPicked onPicked, QString text, QStringList allowedExtensions, QWidget* parent = nullptr);

  void setOnPicked(OnPicked onPicked) { _onPicked = std::move(onPicked); }
  const QString& text() const { return _text; }
  const QStringList& allowedExtensions() const { return _allowedExtensions; }
  bool isHovered() const { return _hovered; }
  bool isBusy() const { return _busy; }
  // The colour of the outline, icon and text now.
  QColor contentColor() const;
  double scale() const { return _scale; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void pick();
  void setBusy(bool busy);

  OnPicked _onPicked;
  QString _text;
  QStringList _allowedExtensions;
  bool _hovered = false;
  bool _busy = false;
  bool _pressed = false;
  double _scale = 1;
  QVariantAnimation* _scaleAnimation;
};
