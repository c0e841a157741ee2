/*
 * Wraps a popup menu button around a label and paints the box behind them. The button deals in
 * integers: an origin goes in as its enum number and comes back as an index into allTaskFroms(). A
 * choice is only reported through the callback; `_value`, the label and the marked row stay as
 * they are until setValue is called.
 */
#include "widgets/popup_menus/task_from_popup.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/text_label.h"

namespace {

constexpr double kTaskFaceRadius = 6;
constexpr double kTaskItemHeight = 24;
const TextStyle kTaskLabelStyle{13, 400, 0, std::nullopt};

QColor textColor(const Fh& set) { return set.text; }

}  // namespace

TaskFromPopup::TaskFromPopup(TaskFrom value, std::function<void(TaskFrom)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  setAttribute(Qt::WA_NoSystemBackground);
  _label = new TextLabel(labelOf(value), kTaskLabelStyle, textColor);
  _label->setInset(QMargins(8, 4, 8, 4));
  MyPopupMenuButton::Options options;
  options.child = _label;
  options.initialValue = static_cast<int>(value);
  // The theme's menu shape: squircle of radius 12, a 2-wide line in the border colour.
  options.shape = nullptr;
  options.tooltip = QString();
  options.itemBuilder = [] {
    QList<MyPopupMenuEntry*> items;
    for (TaskFrom from : allTaskFroms()) {
      items << new MyPopupMenuItem(static_cast<int>(from), {}, true, kTaskItemHeight,
                                   new TextLabel(labelOf(from), kTaskLabelStyle, textColor));
    }
    return items;
  };
  options.onSelected = [this](const QVariant& chosen) {
    // Rows carry the enum's number, so this lookup relies on each origin's number being equal to
    // its position in allTaskFroms(). Keep the two in step when adding or reordering origins.
    const TaskFrom from = allTaskFroms().at(static_cast<std::size_t>(chosen.toInt()));
    if (_onChanged) _onChanged(from);
  };
  _button = new MyPopupMenuButton(std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString TaskFromPopup::labelOf(TaskFrom value) {
  const QString name = taskFromName(value);
  QStringList words;
  QString word;
  for (const QChar c : name) {
    // A capital closes the word before it. The empty check keeps a name that starts with a capital
    // from producing an empty first word. In a run of capitals each letter becomes a word: "toMP"
    // gives "To M P".
    if (c.isUpper() && !word.isEmpty()) {
      words << word;
      word.clear();
    }
    word += c;
  }
  // The loop stores a word only on meeting the next capital, so the last one is added here.
  if (!word.isEmpty()) words << word;
  for (QString& w : words) w = w.left(1).toUpper() + w.mid(1).toLower();
  // An abbreviation keeps its capitals, as the tools' own names write it.
  for (QString& w : words) {
    // Runs after the capitalising step, which has turned "gif" or "Gif" into "Gif"; "videoToGif"
    // ends as "Video To GIF".
    if (w == QStringLiteral("Gif")) w = QStringLiteral("GIF");
  }
  return words.join(QLatin1Char(' '));
}

void TaskFromPopup::setValue(TaskFrom value) {
  // Handing back the current value does nothing, and no path here calls the callback, so an owner
  // may call this from its own change handler without a loop.
  if (value == _value) return;
  _value = value;
  _label->setLabel(labelOf(value));
  _button->setInitialValue(static_cast<int>(value));
  // The size policy is fixed, so the parent layout has to be told that the new label may need
  // another width.
  updateGeometry();
}

QString TaskFromPopup::faceText() const { return _label->label(); }

void TaskFromPopup::openMenu() { _button->showButtonMenu(); }

void TaskFromPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(set.border, 1));
  p.setBrush(set.surface);
  p.drawRoundedRect(box, kTaskFaceRadius, kTaskFaceRadius);
}
