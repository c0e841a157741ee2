#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

class OverlayLayer;

// The card of a dialog frame: `background` fill, squircle corners of radius 30, a soft shadow,
// sized by its content.
class DialogCard : public QWidget {
  Q_OBJECT

 public:
  // `maximum`: the largest size the content may take (showDialogBoxL: 300 by 300).
  explicit DialogCard(QWidget* content, QSize maximum = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                      QWidget* parent = nullptr);

  // Room around the card for its shadow.
  static constexpr int kShadowRoom = 16;

  QWidget* content() const { return _content; }
  QRect cardRect() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _content;
  QSize _maximum;
  QImage _shadow;
};

// Shows `child` in a modal frame over the whole window: dimmed and tinted, the page behind
// blurred, the card in the middle. A click outside the card does nothing; the content closes
// the frame with closeDialog (a yes/no result, or none), and Escape closes the topmost frame
// with none. Completes with that result.
QCoro::Task<std::optional<bool>> showDialogBox(QWidget* context, QWidget* child);

// The same for an alert (title, text, actions) of at most 300 by 300; a click anywhere outside
// the alert closes the frame with no result.
QCoro::Task<std::optional<bool>> showDialogBoxL(QWidget* context, QWidget* alert);

// Closes the frame (or sheet, or card) that holds `content`, with `result` for its caller.
void closeDialog(const QWidget* content, std::optional<bool> result = std::nullopt);

// Opens the frame without waiting: the layer, or nullptr without a context.
OverlayLayer* openDialogFrame(QWidget* context, QWidget* child, bool alert);
