/*
 * Builds the export dialog's form and keeps it in step with the editor state in both directions. A
 * control's callback goes through _write, which stores the value and notifies the editor's
 * listeners; the editor's changed signal runs refresh, which puts the stored values back into the
 * controls. The dialog holds no copy of the choices, so closing it has nothing to save or undo.
 * open places it in a frame layer and filters that layer's events to close on presses outside
 * pressArea.
 */
#include "screens/video_editor/confirm_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/export_button.h"
#include "utils/plain_file_name.h"
#include "widgets/accent_line_edit.h"
#include "widgets/dialog_box.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_text_field.h"
#include "widgets/overlay_layer.h"
#include "widgets/pick_directory.h"
#include "widgets/sub_title_text.h"
#include "widgets/text_label.h"

namespace PlaygroundUi {

namespace {

constexpr int kLabelColumn = 120;
constexpr int kFolderMaxWidth = 180;
constexpr QSize kFileNameSize{238, 30};

// A thin line in the border colour.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).border);
  }
};

// Adding the control to the layout makes the row its parent, so callers may pass one created
// without a parent. The label's fixed 120 points line the controls up in one column, and the final
// stretch takes the spare width.
QWidget* optionRow(const QString& label, QWidget* control, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* text = new SubTitleText(label, {}, 14, std::nullopt, row);
  text->setFixedWidth(kLabelColumn);
  layout->addWidget(text, 0, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignLeft);
  layout->addStretch(1);
  return row;
}

}  // namespace

ConfirmDialog::ConfirmDialog(VideoEditorProvider& editor, std::function<void()> onExport, QWidget* parent)
    : QWidget(parent), _editor(editor) {
  setObjectName(QStringLiteral("exportDialog"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(kSize);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so with the horizontal bar off the content only scrolls
  // vertically.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAttribute(Qt::WA_NoSystemBackground);
  scroll->viewport()->setAutoFillBackground(false);
  // Has no parent until setWidget below hands it to the scroll area, which then owns it and the
  // controls in it.
  auto* body = new QWidget;
  body->setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);

  auto* heading = new TextLabel(
      QStringLiteral("Export video"), TextStyle{24, 700, 0, std::nullopt}, [](const Fh& set) { return set.text; },
      body);
  heading->setObjectName(QStringLiteral("exportHeading"));
  column->addWidget(heading);
  column->addWidget(new Divider(body));

  // The callbacks live in the child controls, so they hold a guarded pointer that turns null once
  // the dialog is destroyed, and they do nothing then.
  QPointer<ConfirmDialog> self(this);
  _folder = new PickDirectory(
      _editor.outputPath,
      [self](const QString& choice) {
        if (self) self->_write([&] { self->_editor.outputPath = choice; });
      },
      false, kFolderMaxWidth, true);
  _folder->setMaximumWidth(kFolderMaxWidth);
  column->addWidget(optionRow(QStringLiteral("File location:"), _folder, body));

  _color = new MyColorPicker(
      _editor.paddingColor,
      [self](const QString& value) {
        if (self) self->_write([&] { self->_editor.paddingColor = value; });
      },
      false, nullptr, MyColorPicker::Placement::underSwatch);
  _color->setObjectName(QStringLiteral("paddingColorPicker"));
  column->addWidget(optionRow(QStringLiteral("Padding Color:"), _color, body));

  _fileName = new MyTextField(
      _editor.fileName,
      [self](const QString& text) {
        if (!self) return;
        // The name becomes part of the output path: a folder separator or ".." would move it.
        if (!isPlainFileName(text)) {
          // A refused name is replaced in the field by the stored one and the callback returns
          // before _write, so the editor state never takes it from here and no listener is
          // notified.
          self->_fileName->editor()->setText(self->_editor.fileName);
          return;
        }
        self->_write([&] { self->_editor.fileName = text; });
      },
      Qt::AlignLeft);
  _fileName->setObjectName(QStringLiteral("fileNameField"));
  _fileName->setFixedSize(kFileNameSize);
  column->addWidget(optionRow(QStringLiteral("File name:"), _fileName, body));

  // The export callback is moved into the button, and the dialog keeps none of it for itself.
  _export = new ExportButton(std::move(onExport), body);
  column->addSpacing(6);
  column->addWidget(_export, 0, Qt::AlignLeft);
  column->addStretch(1);

  scroll->setWidget(body);
  // The card paints the dialog's rounded background; the scrolling part stays see-through.
  body->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  connect(&_editor, &VideoEditorProvider::changed, this, &ConfirmDialog::refresh);
}

// For a window of 1000 by 800 the centre is (500, 400) and the area starts at (300, 150), 400 wide
// and 500 high. A card 300 high in the middle therefore has 100 points above and below it where a
// press does not close the dialog.
QRect ConfirmDialog::pressArea(QSize windowSize) {
  const QPoint centre(windowSize.width() / 2, windowSize.height() / 2);
  return QRect(centre.x() - kOutsideArea.width() / 2, centre.y() - kOutsideArea.height() / 2, kOutsideArea.width(),
               kOutsideArea.height());
}

OverlayLayer* ConfirmDialog::open(QWidget* context, ConfirmDialog* dialog) {
  // A null layer returns before the dialog is touched, so no filter is installed and _layer stays
  // unset.
  OverlayLayer* layer = openDialogFrame(context, dialog, false);
  if (!layer) return nullptr;
  layer->setObjectName(QStringLiteral("exportDialogLayer"));
  dialog->_layer = layer;
  // The frame itself ignores presses beside its card; this dialog closes on those outside its area.
  layer->installEventFilter(dialog);
  return layer;
}

// The signal does not say which value changed, so all three controls are set each time.
void ConfirmDialog::refresh() {
  _folder->setValue(_editor.outputPath);
  _color->setValue(_editor.paddingColor);
  _fileName->setValue(_editor.fileName);
}

void ConfirmDialog::_write(const std::function<void()>& change) {
  // The change has to come before the notification, so that listeners read the new value.
  change();
  // Listeners redraw; no section is asked to rebuild.
  _editor.notify({});
}

bool ConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _layer && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The position is relative to the layer, the same coordinates pressArea gets from the layer's
    // size. A press outside is consumed by returning true; one inside goes on to its normal
    // handling.
    if (!pressArea(_layer->size()).contains(mouse->position().toPoint())) {
      _layer->close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace PlaygroundUi
