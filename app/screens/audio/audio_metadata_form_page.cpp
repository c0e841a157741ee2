/*
 * Edits one audio file's tags and cover picture in a scrolling form below a fixed bar. The editors
 * are filled from the MetadataFormController and send what is typed straight back to it, so "Done"
 * has nothing to collect and just hands the record to the callback. Plain text is passed on as
 * typed, while number pairs are filtered at each edit and settled when the field is left, after
 * which the shown text is read back from the controller. The picture buttons change the artwork
 * through the same controller and then refresh the preview.
 */
#include "screens/audio/audio_metadata_form_page.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/option_bounds.h"
#include "utils/value_tables.h"
#include "widgets/accent_line_edit.h"
#include "widgets/checkerboard_painter.h"
#include "widgets/file_picker.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/text_label.h"

namespace {

// Stored as 0xAARRGGBB: opaque, with red 0, green 122 and blue 255.
constexpr QRgb kAccent = 0xFF007AFF;
using Field = MetadataFormController::Field;

// A box on the surface colour, outlined in the border colour, corners 8; while a child has the
// focus, outlined by a 1.5-point accent line.
class FieldBox : public QWidget {
 public:
  explicit FieldBox(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const Fh& set = ThemeProvider::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With no focused widget, focusWidget() is null and isAncestorOf() answers false, so the plain
    // border is drawn.
    const bool focused = isAncestorOf(QApplication::focusWidget());
    p.setPen(focused ? QPen(QColor::fromRgba(kAccent), 1.5) : QPen(set.border, 1));
    p.setBrush(set.surface);
    // Half of the 1.5 pen, 0.75, falls outside the path; the inset of 1 keeps it from being cut
    // off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
};

QColor textColour(const Fh& set) { return set.text; }

// The text style of the fields: 12 points, letter spacing 0.6.
QFont fieldFont() { return TextStyle{12, 400, 0.6, std::nullopt}.font(); }

// The box around one editor, repainted when the focus enters or leaves it.
constexpr int kFieldBoxInset = 8;

QWidget* boxed(QWidget* editor, int width, int height) {
  auto* box = new FieldBox;
  box->setFixedSize(width, height);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(kFieldBoxInset, 2, kFieldBoxInset, 2);
  layout->addWidget(editor);
  // The focus goes to the editor, not to the box, so the box listens to the whole application and
  // repaints at each focus change. With the box as context, the connection ends when the box is
  // destroyed.
  QObject::connect(qApp, &QApplication::focusChanged, box, [box] { box->update(); });
  return box;
}

// A squared button on the surface colour with a border and corners 8: an icon and a text.
class FormButton : public QWidget {
 public:
  FormButton(Icon icon, const QString& text, std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(6);
    row->addWidget(new IconView(icon, 16, [](const Fh& set) { return set.text; }));
    row->addWidget(new TextLabel(text, TextStyle{13, 500, 0, std::nullopt}, textColour));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Fh& set = ThemeProvider::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(set.border, 1));
    p.setBrush(set.surface);
    // The half-pixel inset puts the 1-wide pen on pixel centres, which keeps the straight edges
    // sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click counts on release and only inside the button, so dragging off before letting go
    // cancels it.
    if (isEnabled() && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

// "Done": white text on the accent, corners 8.
class DoneButton : public QWidget {
 public:
  explicit DoneButton(std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("doneButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(64, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kAccent));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // The pen was switched off for the fill, and drawText() draws with the pen, so it has to be
    // set again.
    p.setPen(Qt::white);
    p.setFont(TextStyle{13, 600, 0, std::nullopt}.font());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Done"));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};

// The 150 by 150 preview: the picture scaled to fit over a grey checkerboard, corners 12, a
// border in the border colour.
class ArtworkPreview : public QWidget {
 public:
  explicit ArtworkPreview(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("artworkPreview"));
    setFixedSize(150, 150);
  }

  void setPicture(const std::optional<QString>& path) {
    // Cleared first, so that neither a missing path nor a failed read leaves the previous picture
    // showing.
    _picture = QImage();
    if (path) {
      QImageReader reader(*path);
      // Applies the orientation stored in the image's metadata, so a photo saved sideways appears
      // upright.
      reader.setAutoTransform(true);
      _picture = reader.read();  // an unreadable file leaves the preview empty
    }
    update();
  }
  bool showsPicture() const { return !_picture.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    p.save();
    // The clip rounds the corners of both the checkerboard and the picture.
    p.setClipPath(clip);
    CheckerboardPainter{5, QColor::fromRgba(0xFFF0F0F0), QColor::fromRgba(0xFFCCCCCC)}.paint(p, box);
    if (!_picture.isNull()) {
      // Scales up as well as down. A 600 by 300 picture in the 149 by 149 box becomes 149 by 74.5,
      // and centring it on y 75 puts its top at 37.75.
      const QSizeF fitted = QSizeF(_picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
      const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                          fitted.height());
      p.drawImage(target, _picture);
    }
    // Drops the clip before the border is drawn; otherwise the outer half of the line would be cut
    // away.
    p.restore();
    p.setPen(QPen(ThemeProvider::of(this).border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
  }

 private:
  QImage _picture;
};

// The bar above the body, with a bottom line in the border colour.
class FormBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), ThemeProvider::of(this).border);
  }
};

// The fixed width makes the fields of all rows start at the same x; the row widths below count on
// the same 120.
QWidget* labelColumn(const QString& text) {
  auto* label =
      new TextLabel(text, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
  label->setFixedWidth(120);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

// `options` is edited in place and not copied, so the record has to outlive this form.
AudioMetadataFormPage::AudioMetadataFormPage(AudioMetadataOptions& options,
                                             std::function<void(AudioMetadataOptions&)> onSave, bool albumFieldsOnly,
                                             QString inputPath, QWidget* parent)
    : QWidget(parent), _controller(options, albumFieldsOnly, std::move(inputPath)), _onSave(std::move(onSave)) {
  setObjectName(QStringLiteral("audioMetadataForm"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _bar = buildBar();
  column->addWidget(_bar);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the body take the viewport's width, so the rows centre in it and the horizontal bar can
  // stay off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget;
  _body = body;
  body->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 24, 0, 24);
  rows->setSpacing(0);
  rows->addWidget(buildPictureRow(), 0, Qt::AlignHCenter);
  rows->addSpacing(30);
  bool firstRow = true;
  for (const MetadataFormController::Row& row : _controller.rows()) {
    // The gap goes before every row but the first, so none is left over after the last one.
    if (!firstRow) rows->addSpacing(16);
    firstRow = false;
    // A row with a second field becomes a pair of number fields; any other becomes one text field
    // with its own line count.
    rows->addWidget(row.second ? buildLabelledRowField(row.label, row.first, *row.second)
                               : buildLabelledField(row.label, row.first, row.maxLines),
                    0, Qt::AlignHCenter);
  }
  rows->addStretch(1);
  scroll->setWidget(body);
  // setWidget fills the body with the window colour; the form paints its own background.
  body->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  // Has to come after buildPictureRow(), which creates the preview.
  showPreview();
}

QSize AudioMetadataFormPage::sizeHint() const {
  // Asks the body and not the scroll area, whose own size hint is bounded and would stop growing
  // with the rows.
  return QSize(500, _bar->sizeHint().height() + _body->sizeHint().height());
}

void AudioMetadataFormPage::paintEvent(QPaintEvent*) {
  // The background with its corners rounded (radius 16): the form stands inside the window.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 16, 16);
  p.fillPath(path, ThemeProvider::of(this).background);
}

QWidget* AudioMetadataFormPage::buildBar() {
  auto* bar = new FormBar;
  bar->setObjectName(QStringLiteral("formBar"));
  bar->setFixedHeight(60);
  auto* layout = new QHBoxLayout(bar);
  // The bottom margin of 1 keeps the layout off the line that FormBar paints there.
  layout->setContentsMargins(20, 0, 20, 1);
  layout->addStretch(1);
  layout->addWidget(new DoneButton([this] { done(); }));
  return bar;
}

QWidget* AudioMetadataFormPage::buildPictureRow() {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("pictureRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(24);
  _preview = new ArtworkPreview;
  layout->addWidget(_preview);
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(12);
  // Together with the stretch at the end, this centres the buttons beside the taller preview.
  buttons->addStretch(1);
  auto* add = new FormButton(Icon::material(0xE145), QStringLiteral("Add/Change"), [this] { addOrChangeArtwork(); });
  add->setObjectName(QStringLiteral("addArtwork"));
  buttons->addWidget(add);
  auto* remove = new FormButton(StockIcon::close, QStringLiteral("Remove artwork"), [this] { removeArtwork(); });
  remove->setObjectName(QStringLiteral("removeArtwork"));
  buttons->addWidget(remove);
  // When the file cannot carry artwork, the add button stays visible but disabled and half faded,
  // with the reason as its tooltip and as text below the buttons. "Remove artwork" stays enabled.
  if (!_controller.canChangeArtwork()) {
    add->setEnabled(false);
    add->setToolTip(_controller.artworkRefusedText());
    auto* fade = new QGraphicsOpacityEffect(add);
    fade->setOpacity(0.5);
    add->setGraphicsEffect(fade);
    _refusal = new TextLabel(_controller.artworkRefusedText(), TextStyle{11, 400, 0, std::nullopt},
                             [](const Fh& set) { return set.secondaryText; });
    _refusal->setObjectName(QStringLiteral("artworkRefused"));
    _refusal->setWordWrap(true);
    _refusal->setFixedWidth(170);
    buttons->addWidget(_refusal);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  return row;
}

QWidget* AudioMetadataFormPage::buildLabelledField(const QString& label, Field field, int maxLines) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(labelColumn(label), 0, maxLines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
  // A tag the record does not have is shown as an empty field.
  const QString value = _controller.value(field).value_or(QString());
  QWidget* editor = nullptr;
  int height = 36;
  if (maxLines > 1) {
    auto* text = new QPlainTextEdit(value);
    text->setFrameShape(QFrame::NoFrame);
    text->setPlaceholderText(value);
    text->setFont(fieldFont());
    text->viewport()->setAutoFillBackground(false);
    text->setStyleSheet(QStringLiteral("background: transparent;"));
    // Connected after the constructor has set the text, so filling the editor does not count as an
    // edit.
    QObject::connect(text, &QPlainTextEdit::textChanged, text,
                     [this, field, text] { _controller.setText(field, text->toPlainText()); });
    const int line = QFontMetrics(fieldFont()).lineSpacing();
    // Grows with the font: a line spacing of 15 and 4 lines give 15 * 4 + 16 = 76.
    height = line * maxLines + 16;
    editor = text;
  } else {
    auto* line = new AccentLineEdit;
    line->setText(value);
    line->setPlaceholderText(value);  // shown once the field is emptied
    line->setFont(fieldFont());
    // textEdited fires for the user's typing but not for setText(), so text set by the code is not
    // sent back to the controller.
    QObject::connect(line, &QLineEdit::textEdited, line,
                     [this, field](const QString& text) { _controller.setText(field, text); });
    if (field == Field::year) {
      // A year typed as a number is kept within the range every count of the form has.
      QObject::connect(line, &QLineEdit::editingFinished, line, [this, field, line] {
        const QString kept = _controller.leaveNumber(field);
        if (kept != line->text()) line->setText(kept);
      });
    }
    editor = line;
  }
  // Made from the visible label, so rewording a label also changes the name the editor is found
  // by.
  editor->setObjectName(QStringLiteral("field_") + label);
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Text, ThemeProvider::of(this).text);
  editor->setPalette(palette);
  layout->addWidget(boxed(editor, 300, height));
  layout->addStretch(1);
  // Label, gap and box: 428 in all. Both kinds of row use this width, so the centred rows line up.
  row->setFixedWidth(120 + 8 + 300);
  return row;
}

QWidget* AudioMetadataFormPage::buildLabelledRowField(const QString& label, Field first, Field second) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(labelColumn(label));
  auto* firstLine = new AccentLineEdit;
  auto* secondLine = new AccentLineEdit;
  // Both fields show what the record holds: leaving one may change the other (a total lowered
  // below its number takes the number down).
  const auto showBoth = [this, first, second, firstLine, secondLine] {
    for (const auto& [field, line] : {std::pair(first, firstLine), std::pair(second, secondLine)}) {
      const QString text = _controller.value(field).value_or(QString());
      // Written only when it differs, because setText() moves the cursor to the end and clears the
      // undo history.
      if (line->text() != text) line->setText(text);
    }
  };
  const auto numberField = [this, label, showBoth](Field field, AccentLineEdit* line, const QString& name) {
    line->setObjectName(QStringLiteral("field_") + label + name);
    line->setText(_controller.value(field).value_or(QString()));
    line->setAlignment(Qt::AlignCenter);
    line->setFont(fieldFont());
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, ThemeProvider::of(this).text);
    line->setPalette(palette);
    QObject::connect(line, &QLineEdit::textEdited, line, [this, field, line](const QString& text) {
      // The controller answers with the text it accepted. Putting that back does not emit
      // textEdited, so this handler is not entered again.
      const QString kept = _controller.editNumber(field, text);
      if (kept != text) line->setText(kept);
    });
    QObject::connect(line, &QLineEdit::editingFinished, line, [this, field, showBoth] {
      // The returned text is not needed here: showBoth() reads both fields back once the
      // controller has settled the number.
      _controller.leaveNumber(field);
      showBoth();
    });
    // Wide enough for the largest count whole.
    const QString widest = QString::number(OptionBounds::kTagCount.most);
    // At least 50 wide, with the inset counted on both sides: a text width of 40 gives 40 + 2 * 8
    // = 56, while 30 gives 46 and so 50.
    return boxed(line, std::max(50, line->widthToShow(widest) + 2 * kFieldBoxInset), 36);
  };
  layout->addWidget(numberField(first, firstLine, QStringLiteral("_first")));
  layout->addWidget(new TextLabel(QStringLiteral("of"), TextStyle{14, 400, 0, std::nullopt},
                                  [](const Fh& set) { return set.secondaryText; }));
  layout->addWidget(numberField(second, secondLine, QStringLiteral("_second")));
  layout->addStretch(1);
  row->setFixedWidth(120 + 8 + 300);
  return row;
}

bool AudioMetadataFormPage::event(QEvent* event) {
  // The editors get their colour while the form is being built, possibly before it has a parent.
  // The colour is looked up again once the form is placed in a window or shown.
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) applyTextColour();
  return QWidget::event(event);
}

void AudioMetadataFormPage::applyTextColour() {
  const QColor text = ThemeProvider::of(this).text;
  const auto apply = [&text](QWidget* editor) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, text);
    editor->setPalette(palette);
  };
  // findChildren() searches the whole tree below the form, so it reaches the editors inside their
  // boxes and the scroll area.
  for (QLineEdit* editor : findChildren<QLineEdit*>()) apply(editor);
  for (QPlainTextEdit* editor : findChildren<QPlainTextEdit*>()) apply(editor);
}

void AudioMetadataFormPage::showPreview() {
  // The member is a plain QWidget pointer because ArtworkPreview is local to this source file. The
  // cast holds as long as buildPictureRow() alone sets `_preview`, and to an ArtworkPreview.
  if (auto* preview = static_cast<ArtworkPreview*>(_preview)) preview->setPicture(_controller.previewPath());
}

void AudioMetadataFormPage::done() {
  if (_onSave) _onSave(_controller.record());
}

void AudioMetadataFormPage::addOrChangeArtwork() {
  // Checked here too, since this method can be called without the button that is disabled in that
  // case.
  if (!_controller.canChangeArtwork()) return;
  QStringList pictures;
  for (const auto& [key, row] : imageFormats()) pictures << key;
  // Adds the common extensions that the format table did not already supply, so none is listed
  // twice.
  for (const char* extra : {"jpg", "jpeg", "png", "webp", "bmp", "gif", "tiff"}) {
    if (!pictures.contains(QLatin1String(extra))) pictures << QLatin1String(extra);
  }
  const std::optional<QStringList> picked = pickFiles(this, pictures);
  // No result or an empty one leaves the current artwork as it is.
  if (!picked || picked->isEmpty()) return;
  _controller.setArtwork(picked->first());
  showPreview();
}

void AudioMetadataFormPage::removeArtwork() {
  // The record changes first, because showPreview() asks the controller which picture to show.
  _controller.removeArtwork();
  showPreview();
}
