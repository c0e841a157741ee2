/*
 * Shows one picture with its crop box beside a panel of crop, mirror and turn controls. The
 * controls change `_state`, a working copy of the input's edits, and then call `refresh`, which
 * redraws the chips, label and buttons and has the preview sync its box. The picture is read in
 * the background, while the box waits for a delayed `measure` once the layout has a size. "Done"
 * applies the state to the input before the screen closes; "Back" closes without applying it.
 */
#include "screens/image/image_editor_screen.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "models/input_image.h"
#include "providers/theme_provider.h"
#include "screens/flip_rotate_texts.h"
#include "screens/video/wrap_layout.h"
#include "theme.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/picture_reader.h"
#include "utils/window.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/my_back_button.h"
#include "widgets/resizable_box.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"
#include "widgets/toggle_switch.h"

namespace {

// Taken off all four sides in both `shownSize` and `toWidget`; the two must agree, or a freshly
// measured picture would not fit its area.
constexpr double kMargin = 20;
// Below the window's strip of buttons (12 high, 8 from the top), as the home sidebar starts 30 down.
constexpr int kImageEditorBackTop = 40;

class EditorDivider : public QWidget {
 public:
  EditorDivider() {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeProvider::of(this).border); }
};

// A ratio chip: corner radius 8, a 1-point border, the name at 14; the accent when selected.
class RatioChip : public QWidget {
 public:
  RatioChip(QString name, bool selected, std::function<void()> onTap)
      : _name(std::move(name)), _selected(selected), _onTap(std::move(onTap)) {
    // Set before the size is worked out, because `fontMetrics` measures with the widget's current
    // font.
    setFont(TextStyle{14, 400, 0, std::nullopt}.font());
    setFixedSize(fontMetrics().horizontalAdvance(_name) + 20, 28);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    p.setPen(QPen(set.border, 1));
    p.setBrush(_selected ? QColor::fromRgba(kAccentColor) : set.surface);
    // Half a point inside the edges, so the 1-point pen, which is centred on the path, is not cut
    // off by the widget's bounds.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(_selected ? QColor(Qt::white) : set.text);
    p.drawText(rect(), Qt::AlignCenter, _name);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The tap counts on release and only inside the chip, so dragging off it before letting go
    // cancels the tap.
    if (rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  QString _name;
  bool _selected;
  std::function<void()> _onTap;
};

// "Done": the accent fill with white 14-point text.
class EditorDoneButton : public QWidget {
 public:
  explicit EditorDoneButton(std::function<void()> onTap) : _onTap(std::move(onTap)) {
    setFont(TextStyle{14, 500, 0, std::nullopt}.font());
    setFixedSize(72, 30);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kAccentColor));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Done"));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

// Upper-cases the text it is given at creation; a label set later through `setLabel` has to arrive
// in capitals, as `refresh` does with "ROTATE: ".
TextLabel* caption(const QString& text) {
  return new TextLabel(text.toUpper(), TextStyle{12, 400, 0, std::nullopt},
                       [](const Fh& set) { return set.secondaryText; });
}

// Reads the picture, then hands it to the preview. The screen can be closed while the read is
// suspended, so it is held by a QPointer and tested after the await; the path is taken by value
// because the coroutine outlives the call.
QCoro::Task<void> loadPicture(QPointer<ImageEditorScreen> screen, QString path) {
  QCoro::Task<QImage> reading = PictureReader::read(path);
  QImage image = co_await std::move(reading);
  if (screen) screen->preview()->setImage(std::move(image));
}

// Waits for the window to return to its normal size, then runs `then` and closes the screen. A
// failed resize is reported and closing goes on, so the user is not left stuck in the editor.
QCoro::Task<void> closeAfterNormalSize(QPointer<ImageEditorScreen> screen, std::function<void()> then) {
  try {
    QCoro::Task<void> normal = toNormalSize();
    co_await std::move(normal);
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  // Runs before the dialog closes and does not depend on the screen still existing; "Back" passes
  // an empty function.
  if (then) then();
  if (screen) closeDialog(screen);
}

}  // namespace

// Keeps a reference to the controller, which must stay alive as long as the preview paints or
// syncs. A dragged box is stored in the state first, so `onBoxChanged` already sees the new
// rectangle.
ImageEditorPreview::ImageEditorPreview(ImageEditorController& state, std::function<void()> onBoxChanged,
                                       QWidget* parent)
    : QWidget(parent), _state(state), _box(new ResizableBox(this)) {
  setObjectName(QStringLiteral("imageEditorPreview"));
  setAttribute(Qt::WA_NoSystemBackground);
  _box->setObjectName(QStringLiteral("cropBox"));
  _box->setOnChanged([this, onBoxChanged = std::move(onBoxChanged)](QRectF rect) {
    _state.setInnerRect(rect);
    if (onBoxChanged) onBoxChanged();
  });
  // Stays hidden until `sync` finds the state measured; before that there is no rectangle to show.
  _box->hide();
}

void ImageEditorPreview::setImage(QImage image) {
  _image = std::move(image);
  update();
}

QSizeF ImageEditorPreview::shownSize() const {
  const QSizeF area = QSizeF(size()) - QSizeF(2 * kMargin, 2 * kMargin);
  // Uses the picture size held by the state, not the loaded image, so the size is known before the
  // picture has been read. An 840x640 widget leaves 800x600, in which a 4000x3000 picture is shown
  // at 600x450.
  return ImageEditorController::shownSize(_state.imageSize(), area);
}

// QTransform applies the last call first: a picture point is moved so the picture's centre is at
// the origin, scaled, turned, mirrored and then moved to the widget's centre. Mirroring after the
// turn keeps the flips on screen axes: at 90 degrees, flip X still swaps left and right as seen.
QTransform ImageEditorPreview::toWidget() const {
  // Once measured, the size stays fixed although the widget may change, because the crop box is
  // stored in points of that size. Later size changes are taken up by `fit` alone.
  const QSizeF shown = _state.measured() ? _state.outerRect().size() : shownSize();
  // Turned a quarter, the picture's sides swap: it is scaled down to stay inside its area.
  const QSizeF turned = _state.angle() % 180 != 0 ? shown.transposed() : shown;
  const QSizeF area = QSizeF(size()) - QSizeF(2 * kMargin, 2 * kMargin);
  double fit = 1;
  if (!turned.isEmpty() && !area.isEmpty()) {
    // Capped at 1, so a larger window does not enlarge a measured picture. One measured at 600x450
    // in an area that shrinks to 400x600 gets min(1, 0.667, 1.333) = 0.667.
    fit = std::min({1.0, area.width() / turned.width(), area.height() / turned.height()});
  }
  QTransform t;
  t.translate(width() / 2.0, height() / 2.0);
  t.scale(_state.flipX() ? -1 : 1, _state.flipY() ? -1 : 1);
  t.rotate(_state.angle());
  t.scale(fit, fit);
  t.translate(-shown.width() / 2, -shown.height() / 2);
  return t;
}

// Passes the state on to the box. The box covers the whole preview, so it shares the preview's
// coordinates and can use the same `toWidget` transform as the painting.
void ImageEditorPreview::sync() {
  _box->setGeometry(rect());
  _box->setFrame(_state.outerRect(), toWidget());
  _box->setKeepRatio(_state.ratio() != 0);
  _box->setBox(_state.innerRect());
  _box->setVisible(_state.measured() && _state.cropOn());
  update();
}

void ImageEditorPreview::resizeEvent(QResizeEvent*) {
  // The transform depends on the widget's size, so the box needs the new one; before measuring it
  // is hidden and has nothing to update.
  if (_state.measured()) sync();
}

void ImageEditorPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const QSizeF shown = _state.measured() ? _state.outerRect().size() : shownSize();
  p.setTransform(toWidget());
  // Starts at 0,0 because `toWidget` expects picture points; with the box given the same
  // transform, the crop frame stays lined up with the picture.
  const QRectF target(QPointF(0, 0), shown);
  if (_image.isNull()) {
    // Stands in for the picture while it is being read, and remains if the image turns out to be
    // null.
    p.fillRect(target, ThemeProvider::of(this).surface);
  } else {
    p.drawImage(target, _image);
  }
}

// `_image` is declared before `_state`, so it is already filled when the state reads the picture's
// size from it. The state takes the record by value, which keeps edits away from the input until
// `done`.
ImageEditorScreen::ImageEditorScreen(std::shared_ptr<InputImage> image, std::function<void()> onEdited,
                                     QWidget* parent)
    : QWidget(parent),
      _image(std::move(image)),
      _onEdited(std::move(onEdited)),
      _state(QSizeF(_image->width, _image->height), _image->editorOptions) {
  setObjectName(QStringLiteral("imageEditorScreen"));
  // Promises Qt that `paintEvent` fills the whole widget, since no background is drawn behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* left = new QWidget;
  left->setObjectName(QStringLiteral("imageEditorPanel"));
  left->setFixedWidth(220);
  // Ends in a `refresh` while `_preview` is still null, which is why `refresh` tests that pointer.
  buildLeftPanel(left);
  row->addWidget(left);
  auto* right = new QWidget;
  auto* stack = new QGridLayout(right);
  stack->setContentsMargins(0, 0, 0, 0);
  // The callback reads `_preview` when it is called, not when it is made, so it may refer to the
  // pointer being assigned here.
  _preview = new ImageEditorPreview(_state, [this] { _preview->update(); }, right);
  stack->addWidget(_preview, 0, 0);
  auto* done = new EditorDoneButton([this] { this->done(); });
  done->setObjectName(QStringLiteral("doneButton"));
  auto* doneHolder = new QWidget;
  auto* doneLayout = new QHBoxLayout(doneHolder);
  doneLayout->setContentsMargins(0, 40, 10, 0);
  doneLayout->addStretch(1);
  doneLayout->addWidget(done);
  doneHolder->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  // Shares the grid cell with the preview and is added after it, so "Done" floats over the
  // picture's top-right corner.
  stack->addWidget(doneHolder, 0, 0, Qt::AlignTop | Qt::AlignRight);
  row->addWidget(right, 1);
  QPointer<ImageEditorScreen> self(this);
  // The pointer and path are passed as arguments rather than captured: a coroutine copies its
  // parameters into its frame, while captures would vanish with this temporary lambda.
  runUnawaited([](QPointer<ImageEditorScreen> screen, QString path) -> QCoro::Task<void> {
    QCoro::Task<void> loading = loadPicture(screen, path);
    co_await std::move(loading);
    if (screen) screen->_loaded = true;
  }(self, _image->path));
}

// Lays out the controls from top to bottom. The chip holder and the angle label are created empty
// and filled by the closing `refresh`, which therefore has to come after every widget it touches.
void ImageEditorScreen::buildLeftPanel(QWidget* panel) {
  auto* column = new QVBoxLayout(panel);
  // The window's own buttons sit in the top strip, over the panel's top-left corner: the link
  // starts below them.
  column->setContentsMargins(16, kImageEditorBackTop, 16, 16);
  column->setSpacing(12);
  auto* backLink = new MyBackButton(QStringLiteral("Back"), [this] { back(); });
  backLink->setObjectName(QStringLiteral("imageEditorBack"));
  column->addWidget(backLink, 0, Qt::AlignLeft);

  auto* cropRow = new QHBoxLayout;
  cropRow->addWidget(caption(QStringLiteral("Enable Crop")));
  cropRow->addStretch(1);
  _cropSwitch = new ToggleSwitch(_state.cropOn(), [this](bool on) { setCropOn(on); }, 40);
  _cropSwitch->setObjectName(QStringLiteral("cropSwitch"));
  cropRow->addWidget(_cropSwitch);
  column->addLayout(cropRow);
  column->addWidget(new EditorDivider);

  column->addWidget(caption(QStringLiteral("Crop ratios:")));
  _chips = new QWidget;
  _chips->setObjectName(QStringLiteral("ratioChips"));
  // Installs itself as the layout of `_chips`; `refresh` reaches it again through `layout()`.
  new WrapLayout(12, _chips);
  QSizePolicy chipPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The chips wrap onto more lines in a narrow panel, so the column must ask for a height that
  // suits the width.
  chipPolicy.setHeightForWidth(true);
  _chips->setSizePolicy(chipPolicy);
  column->addWidget(_chips);
  column->addWidget(new EditorDivider);

  auto* flipRow = new QHBoxLayout;
  flipRow->setSpacing(8);
  flipRow->addWidget(caption(QStringLiteral("Flip:")));
  flipRow->addStretch(1);
  // Each mirror shows its own direction, as the video tool's flip buttons do.
  auto* flipX = new HoverIconButton(HoverIconButton::Options{.icon = Icon::code(58923),
                                                             .onTap = [this] { toggleFlipX(); },
                                                             .iconSize = 18,
                                                             .height = 30,
                                                             .width = 30,
                                                             .tooltip = FlipRotateTexts::flipHorizontally()});
  flipX->setObjectName(QStringLiteral("flipXButton"));
  auto* flipY = new HoverIconButton(HoverIconButton::Options{.icon = Icon::code(58929),
                                                             .onTap = [this] { toggleFlipY(); },
                                                             .iconSize = 18,
                                                             .height = 30,
                                                             .width = 30,
                                                             .tooltip = FlipRotateTexts::flipVertically()});
  flipY->setObjectName(QStringLiteral("flipYButton"));
  // Kept so that `refresh` can colour the buttons to match the mirrors.
  _flipXButton = flipX;
  _flipYButton = flipY;
  flipRow->addWidget(flipX);
  flipRow->addWidget(flipY);
  column->addLayout(flipRow);
  column->addWidget(new EditorDivider);

  auto* rotateRow = new QHBoxLayout;
  rotateRow->setSpacing(8);
  _angleLabel = caption(QString());
  _angleLabel->setObjectName(QStringLiteral("angleLabel"));
  rotateRow->addWidget(_angleLabel);
  rotateRow->addStretch(1);
  auto* left = new HoverIconButton(HoverIconButton::Options{.icon = Icon::material(0xE419),
                                                            .onTap = [this] { rotateLeft(); },
                                                            .iconSize = 18,
                                                            .height = 30,
                                                            .width = 30,
                                                            .tooltip = FlipRotateTexts::rotateLeft()});
  left->setObjectName(QStringLiteral("rotateLeftButton"));
  auto* right = new HoverIconButton(HoverIconButton::Options{.icon = Icon::material(0xE41A),
                                                             .onTap = [this] { rotateRight(); },
                                                             .iconSize = 18,
                                                             .height = 30,
                                                             .width = 30,
                                                             .tooltip = FlipRotateTexts::rotateRight()});
  right->setObjectName(QStringLiteral("rotateRightButton"));
  rotateRow->addWidget(left);
  rotateRow->addWidget(right);
  column->addLayout(rotateRow);
  column->addStretch(1);
  refresh();
}

// Brings the controls and the preview in line with `_state`. The edit handlers below change the
// state first and then call this, so nothing on screen keeps a value of its own for chips, mirrors
// or angle.
void ImageEditorScreen::refresh() {
  // Chips: rebuilt so the selected one shows.
  QLayout* wrap = _chips->layout();
  while (QLayoutItem* item = wrap->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& chip : ImageEditorController::ratioChips()) {
    const double value = chip.value;
    // Comparing doubles exactly works here because the state's ratio is either 0 or a value taken
    // unchanged from this same table.
    auto* view = new RatioChip(chip.name, _state.ratio() == value, [this, value] { chooseRatio(value); });
    view->setObjectName(QStringLiteral("ratio ") + chip.name);
    wrap->addWidget(view);
  }
  _chips->updateGeometry();
  _angleLabel->setLabel(QStringLiteral("ROTATE: ") + QString::number(_state.angle()) + QStringLiteral("°"));
  const auto mark = [](QWidget* button, bool on) {
    // The fields are plain QWidget pointers, but `buildLeftPanel` fills both with a
    // HoverIconButton, which makes the cast valid. Assigning another widget type there would break
    // it.
    auto* b = static_cast<HoverIconButton*>(button);
    b->setBackgroundColor(on ? std::optional<ThemedColor>(QColor::fromRgba(kAccentColor)) : std::nullopt);
    b->setIconColor(on ? std::optional<ThemedColor>(QColor(Qt::white)) : std::nullopt);
  };
  mark(_flipXButton, _state.flipX());
  mark(_flipYButton, _state.flipY());
  if (_preview) _preview->sync();
}

void ImageEditorScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Has to cover the full rectangle, as the opaque-paint attribute set in the constructor
  // requires.
  p.fillRect(rect(), ThemeProvider::of(this).window);
}

void ImageEditorScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown more than once; one timer is enough, and a later showing must not start
  // another.
  if (_measureScheduled) return;
  _measureScheduled = true;
  QPointer<ImageEditorScreen> self(this);
  QTimer::singleShot(500, this, [self] {
    // `measure` is public and may already have run. Measuring again would put the box back to its
    // start and drop the user's changes.
    if (self && !self->_state.measured()) self->measure();
  });
}

void ImageEditorScreen::measure() {
  const QSizeF shown = _preview->shownSize();
  // With no room or no picture size the state stays unmeasured and the box hidden; accepting an
  // empty size would make `toPixels` divide by zero.
  if (shown.isEmpty()) return;
  _state.measure(shown);
  refresh();
}

void ImageEditorScreen::chooseRatio(double value) {
  _state.chooseRatio(value);
  refresh();
}

void ImageEditorScreen::setCropOn(bool on) {
  // Changes just the flag, so switching the crop off and on again brings back the same box.
  _state.setCropOn(on);
  refresh();
}

void ImageEditorScreen::toggleFlipX() {
  _state.toggleFlipX();
  refresh();
}

void ImageEditorScreen::toggleFlipY() {
  _state.toggleFlipY();
  refresh();
}

void ImageEditorScreen::rotateLeft() {
  // The state wraps the angle into 0 to 359: one left turn from 0 gives 270, which the label shows
  // as "ROTATE: 270°".
  _state.rotateLeft();
  refresh();
}

void ImageEditorScreen::rotateRight() {
  _state.rotateRight();
  refresh();
}

void ImageEditorScreen::done() {
  if (_closing) return;
  // Set before the wait for the window, so a second click, or "Back" pressed meanwhile, does
  // nothing.
  _closing = true;
  // Written before `_onEdited` is handed on, so the callback finds the new edits in the input.
  _state.apply(_image->editorOptions);
  runUnawaited(closeAfterNormalSize(this, _onEdited));
}

void ImageEditorScreen::back() {
  if (_closing) return;
  _closing = true;
  // The edits live in `_state`, so leaving out `apply` is all it takes to drop them.
  runUnawaited(closeAfterNormalSize(this, {}));
}
