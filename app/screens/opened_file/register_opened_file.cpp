#include "screens/opened_file/register_opened_file.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include "providers/task_provider.h"
#include "screens/home/opened_file_presenter.h"
#include "screens/opened_file/opened_file_dialog.h"
#include "widgets/dialog_box.h"
#include "widgets/overlay_layer.h"

namespace {

// The opened-file frame's own rule on top of the modal frame: a press on the dimmed area closes
// it. The dialog keeps the height it was shown with: the window is larger only while an editor's
// sheet covers it, and a card re-sized then would not fit the normal window again.
class OpenedFileFrame : public QObject {
 public:
  OpenedFileFrame(OverlayLayer* layer, DialogCard* card) : QObject(layer), _layer(layer), _card(card) {
    layer->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _layer || !_layer) return false;
    if (event->type() == QEvent::MouseButtonPress && _card) {
      const auto* press = static_cast<QMouseEvent*>(event);
      const QRect inner = _card->cardRect();
      const QRect card(_card->mapTo(_layer.data(), inner.topLeft()), inner.size());
      if (!card.contains(press->position().toPoint())) {
        _layer->close();
        return true;
      }
    }
    return false;
  }

 private:
  QPointer<OverlayLayer> _layer;
  QPointer<DialogCard> _card;
};

}  // namespace

void registerOpenedFileDialog() {
  OpenedFilePresenter::registerPresenter(
      [](QWidget* context, const QString& filepath) -> QObject* { return showOpenedFileDialog(context, filepath); });
}

OpenedFileDialog* showOpenedFileDialog(QWidget* context, const QString& filepath) {
  if (!context) return nullptr;
  auto* dialog = new OpenedFileDialog(filepath, TaskProvider::of(context));
  dialog->setFixedSize(OpenedFileDialog::kWidth,
                       std::max(0, context->window()->height() - OpenedFileDialog::kHeightMargin));
  OverlayLayer* layer = openDialogFrame(context, dialog, false);
  if (!layer) {
    delete dialog;
    return nullptr;
  }
  layer->setObjectName(QStringLiteral("openedFileLayer"));
  new OpenedFileFrame(layer, qobject_cast<DialogCard*>(dialog->parentWidget()));
  return dialog;
}
