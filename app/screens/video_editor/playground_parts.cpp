/*
 * Provides the widgets of a playground list: cards for creating one and for an empty list, a bar
 * with the bulk actions, and a row for a saved document. They edit no document themselves; taps
 * leave through callbacks or, for selecting all, go to the controller. Hover events set a flag
 * that the colours are chosen from, so a change of the flag has to be followed by a repaint.
 * Neither the bar nor a row listens for changes: the bar needs a call to refresh, and a row goes
 * on showing what it was built with.
 */
#include "screens/video_editor/playground_parts.h"

#include <utility>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "screens/video_editor/playgrounds_list_controller.h"
#include "utils/helpers.h"
#include "widgets/dotted_border.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/small_heading.h"
#include "widgets/squircle_border.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kPlaygroundRed = 0xFFF44336;
constexpr double kBarIcon = 18;
constexpr double kBarButton = 30;

// Gives the bar and row buttons one shared size, an icon of 18 in a box of 30. Colours and onTap
// stay at their defaults for the caller to fill in.
HoverIconButton::Options iconButton(Icon icon, QString tooltip) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.iconSize = kBarIcon;
  options.inset = QMargins(0, 0, 0, 0);
  options.height = kBarButton;
  options.width = kBarButton;
  options.tooltip = std::move(tooltip);
  return options;
}

HoverIconButton::Options redDeleteOptions(QString tooltip) {
  HoverIconButton::Options options = iconButton(Icon::code(61093), std::move(tooltip));
  // Colours that depend on the colour set are given as functions of it; the red and the white are
  // the same in every set and are given as plain values.
  options.backgroundColor = ThemedColor([](const Fh& set) { return set.background; });
  options.hoverColor = ThemedColor(QColor::fromRgba(kPlaygroundRed));
  options.iconColor = ThemedColor([](const Fh& set) { return set.text; });
  options.hoverIconColor = ThemedColor(QColor(Qt::white));
  return options;
}

}  // namespace

// ---- CreatePlaygroundCard ----

CreatePlaygroundCard::CreatePlaygroundCard(std::function<void()> onCreate, QWidget* parent)
    : QWidget(parent), _onCreate(std::move(onCreate)) {
  setObjectName(QStringLiteral("createPlaygroundCard"));
  setCursor(Qt::PointingHandCursor);
  auto* inner = new QWidget;
  inner->setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(20, 28, 20, 28);
  column->setSpacing(10);
  // The function reads _hovered each time it is asked for a colour, so the icon needs a repaint on
  // a hover change but no new colour from outside. The label below works the same way.
  auto* icon = new IconView(Icon::code(58316), 36, [this](const Fh& set) {
    return _hovered ? QColor::fromRgba(kAccentColor) : set.secondaryText;
  });
  _label = new TextLabel(QStringLiteral("Create new Playground"), TextStyle{16, 500, 0, std::nullopt},
                         [this](const Fh& set) { return _hovered ? QColor::fromRgba(kAccentColor) : set.text; });
  _label->setObjectName(QStringLiteral("createPlaygroundText"));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(_label, 0, Qt::AlignHCenter);
  // The invalid colour is a placeholder: _applyLook at the end of the constructor sets the first
  // real one. The outline is computed from the size passed in, so it follows the card when that is
  // resized.
  _border = new DottedBorder(inner, QColor(), {3, 7}, 20, 1.5, [](QSizeF size) {
    return SquircleBorder::getPath(RRect{QRectF(QPointF(0, 0), size), BorderRadius::circular(100)});
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_border);
  _applyLook();
}

// Brings the whole card in line with _hovered. The border holds a colour of its own and must be
// given the new one, while the icon and label work theirs out and just need a repaint.
void CreatePlaygroundCard::_applyLook() {
  const Fh& set = ThemeProvider::of(this);
  _border->setColor(_hovered ? QColor::fromRgba(kAccentColor) : set.secondaryText);
  update();
  for (QWidget* child : findChildren<QWidget*>()) child->update();
}

void CreatePlaygroundCard::paintEvent(QPaintEvent*) {
  // The colour set is known only once the card sits under its holder.
  const Fh& set = ThemeProvider::of(this);
  // A widget paints before its children, so the border has the right colour by the time its own
  // turn comes.
  _border->setColor(_hovered ? QColor::fromRgba(kAccentColor) : set.secondaryText);
  if (_hovered) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(kAccentColor);
    // At 6 percent opacity the accent is just a tint, and the accent-coloured icon and text stay
    // readable on it.
    fill.setAlphaF(0.06);
    p.fillPath(SquircleBorder::getPath(RRect{QRectF(rect()), BorderRadius::circular(100)}), fill);
  }
}

void CreatePlaygroundCard::enterEvent(QEnterEvent*) {
  _hovered = true;
  _applyLook();
}

void CreatePlaygroundCard::leaveEvent(QEvent*) {
  _hovered = false;
  _applyLook();
}

void CreatePlaygroundCard::mouseReleaseEvent(QMouseEvent* event) {
  // The widget that took the press also gets the release, even when the pointer has moved off it.
  // The rectangle check lets the user cancel by dragging away before letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onCreate) _onCreate();
}

void CreatePlaygroundCard::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette or style change can come with other colours, and the border keeps its old one until
  // it is set again.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) _applyLook();
}

// ---- PlaygroundsBar ----

PlaygroundsBar::PlaygroundsBar(PlaygroundsListController* controller, std::function<void()> onDelete,
                               QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("playgroundsBar"));
  setFixedHeight(50);
  setAttribute(Qt::WA_NoSystemBackground);
  _heading = new TextLabel(QString(), TextStyle{17, 600, 0, std::nullopt}, [](const Fh& set) { return set.text; });
  _heading->setObjectName(QStringLiteral("playgroundsHeading"));

  HoverIconButton::Options remove = redDeleteOptions(QStringLiteral("Delete Selected"));
  remove.onTap = std::move(onDelete);
  _delete = new HoverIconButton(std::move(remove));
  _delete->setObjectName(QStringLiteral("deleteSelectedButton"));

  HoverIconButton::Options all = iconButton(Icon::code(984249), QStringLiteral("Select All"));
  // The flag is read at the moment of the tap, so the same button selects all rows or clears the
  // selection, depending on the controller's current state.
  all.onTap = [this] { _controller->toggleSelectAll(!_controller->isAllSelected); };
  all.hoverColor = ThemedColor(QColor::fromRgba(kAccentColor));
  all.hoverIconColor = ThemedColor(QColor(Qt::white));
  _selectAll = new HoverIconButton(std::move(all));
  _selectAll->setObjectName(QStringLiteral("selectAllButton"));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(30, 0, 30, 0);
  row->setSpacing(8);
  row->addWidget(_heading, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(_delete, 0, Qt::AlignVCenter);
  row->addWidget(_selectAll, 0, Qt::AlignVCenter);
  // The heading was created with empty text, so this first call supplies it and also decides
  // whether the delete button starts out visible.
  refresh();
}

// Copies the controller's state into the bar. The bar connects to no signal, so whoever changes
// the selection or the list has to call this afterwards.
void PlaygroundsBar::refresh() {
  _heading->setLabel(_controller->heading());
  // A hidden widget takes no room in the layout; the stretch absorbs the difference and "Select
  // All" keeps its place at the right edge.
  _delete->setVisible(!_controller->selectedIds.isEmpty());
  // Both branches must set the same three properties, or a part of the other look would remain
  // after a switch. The hover colours are set once in the constructor and apply to both states.
  if (_controller->isAllSelected) {
    _selectAll->setIcon(Icon::code(984248));
    _selectAll->setBackgroundColor(ThemedColor(QColor::fromRgba(kAccentColor)));
    _selectAll->setIconColor(ThemedColor(QColor(Qt::white)));
  } else {
    _selectAll->setIcon(Icon::code(984249));
    _selectAll->setBackgroundColor(ThemedColor([](const Fh& set) { return set.background; }));
    _selectAll->setIconColor(ThemedColor([](const Fh& set) { return set.text; }));
  }
}

void PlaygroundsBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeProvider::of(this).background);
}

// ---- EmptyPlaygroundsCard ----

EmptyPlaygroundsCard::EmptyPlaygroundsCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("emptyPlaygroundsCard"));
  setAttribute(Qt::WA_NoSystemBackground);
  // The Fixed vertical policy holds the card at the height its layout asks for, so spare room in
  // the parent does not stretch it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* icon = new IconView(Icon::code(58316), 50, [](const Fh& set) { return set.secondaryText; });
  auto* text = new TextLabel(QStringLiteral("No recent playgrounds found."), TextStyle{18, 400, 0, std::nullopt},
                             [](const Fh& set) { return set.secondaryText; });
  text->setObjectName(QStringLiteral("emptyPlaygroundsText"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 36, 20, 36);
  column->setSpacing(12);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
}

void EmptyPlaygroundsCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box(rect());
  const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(40));
  // The fill goes first; painted after the border it would cover the line, which lies inside the
  // shape's edge.
  p.fillPath(shape.getOuterPath(box), set.surface);
  shape.paint(p, box);
}

// ---- OutlinedTextButton ----

OutlinedTextButton::OutlinedTextButton(const QString& text, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _text(text), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OutlinedTextButton::sizeHint() const {
  QFont font = this->font();
  font.setPixelSize(13);
  // A text measuring 32 gives a width of 32 + 28 = 60 at a height of 28. Because the size policy
  // is Fixed, a layout uses this hint as the actual size.
  return QSize(QFontMetrics(font).horizontalAdvance(_text) + 28, 28);
}

void OutlinedTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QColor line = _hovered ? QColor::fromRgba(kAccentColor) : set.border;
  const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  const SquircleBorder shape(BorderSide{line, 1.5, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(8));
  shape.paint(p, box);
  QFont font = this->font();
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  p.setFont(font);
  p.setPen(_hovered ? QColor::fromRgba(kAccentColor) : set.text);
  p.drawText(rect(), Qt::AlignCenter, _text);
}

void OutlinedTextButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  // The line and text colours are picked from _hovered in paintEvent, so the flag has no visible
  // effect until a repaint is requested.
  update();
}

void OutlinedTextButton::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void OutlinedTextButton::mouseReleaseEvent(QMouseEvent* event) {
  // As on the create card, a release outside the button counts as a cancelled tap, and an empty
  // callback is skipped.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

// ---- PlaygroundRow ----

QStringList PlaygroundRow::detailTexts(const VideoEditorOptions& document) {
  // The fixed English locale keeps month names and AM/PM the same on every system, while the time
  // is converted to the user's own zone. A local time of 21:41 appears as 09:41 PM.
  const QString updated =
      QLocale(QLocale::English).toString(document.lastRun.toLocalTime(), QStringLiteral("MMM d, yyyy hh:mm AP"));
  return {DurationExtension::fmt(document.totalDuration),
          QString::number(document.clips.size()) + QStringLiteral(" clip(s)"),
          QStringLiteral("Last updated: ") + updated};
}

PlaygroundRow::PlaygroundRow(const VideoEditorOptions& document, bool ticked, Actions actions, QWidget* parent)
    : QWidget(parent), _id(document.id) {
  setObjectName(QStringLiteral("playgroundRow"));
  setAttribute(Qt::WA_NoSystemBackground);
  // Copied out so that the checkbox's callback has its own copy and does not depend on the actions
  // argument, which ends with the constructor.
  auto onToggle = actions.onToggle;
  // The callback ignores the checkbox's own argument and passes on the state the row was built
  // with. A row built ticked reports true on a tap, and goes on doing so until a new row replaces
  // it.
  auto* box = new SquircleCheckbox(ticked, [onToggle, ticked](std::optional<bool>) {
    if (onToggle) onToggle(ticked);
  });
  box->setObjectName(QStringLiteral("rowCheckbox"));
  auto* name = new TextLabel(document.fileName, TextStyle{15, 500, 0, std::nullopt},
                             [](const Fh& set) { return set.text; });
  name->setObjectName(QStringLiteral("rowName"));
  auto* details = new TextLabel(detailTexts(document).join(QStringLiteral("   ")), TextStyle{12, 400, 0, std::nullopt},
                                [](const Fh& set) { return set.secondaryText; });
  details->setObjectName(QStringLiteral("rowDetails"));
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(3);
  texts->addWidget(name);
  texts->addWidget(details);

  auto* open = new OutlinedTextButton(QStringLiteral("Open"), actions.onOpen);
  open->setObjectName(QStringLiteral("openButton"));
  HoverIconButton::Options removeOptions = redDeleteOptions(QString());
  removeOptions.onTap = actions.onDelete;
  auto* remove = new HoverIconButton(std::move(removeOptions));
  remove->setObjectName(QStringLiteral("deleteRowButton"));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 10, 0, 10);
  row->setSpacing(12);
  row->addWidget(box, 0, Qt::AlignVCenter);
  // The two labels get this row as their parent here, since their layout belonged to no widget
  // before. The stretch of 1 hands them the spare width and pushes both buttons to the right edge.
  row->addLayout(texts, 1);
  row->addWidget(open, 0, Qt::AlignVCenter);
  row->addWidget(remove, 0, Qt::AlignVCenter);
}
