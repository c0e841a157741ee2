/*
 * Joins a face, a popup button and a list of rows into a menu whose state lives in `_params`. The
 * button asks for entries through buildEntries and hands a choice to select, which checks it and
 * reports it. select does not change the current value; the owner does that with setValue, which
 * updates the face and the button without calling `onChanged`.
 */
#include "widgets/popup_menus/value_menu.h"

#include <algorithm>
#include <utility>

#include <QVBoxLayout>

#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/option_menu_face.h"

namespace {

constexpr double kRowHeight = 24;
constexpr double kRowSize = 13;

}  // namespace

ValueMenu::ValueMenu(Params params, QWidget* parent) : QWidget(parent), _params(std::move(params)) {
  _face = new OptionMenuFace(_params.faceText, _params.compact, _params.compact ? 12 : _params.faceSize);
  MyPopupMenuButton::Options options;
  options.child = _face;
  options.initialValue = _params.value;
  options.tooltip = QString();
  // Entries are built from `_params` each time the button asks, so rows and values set later are
  // picked up without touching the button.
  options.itemBuilder = [this] { return buildEntries(); };
  options.onSelected = [this](const QVariant& chosen) { select(chosen); };
  _button = new MyPopupMenuButton(std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button, 0, Qt::AlignLeft);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ValueMenu::faceText() const { return _face->label(); }

QList<MyPopupMenuEntry*> ValueMenu::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (const Row& row : _params.rows) {
    const bool current = row.value == _params.value;
    // The subtitle alone decides the kind of row; `secondary` has an effect only on one-line rows.
    MyPopupMenuEntry* entry =
        row.subtitle.isEmpty()
            ? OptionMenuRows::singleLine(row.value, row.name, current, row.enabled, kRowHeight, kRowSize, row.secondary)
            : OptionMenuRows::twoLines(row.value, row.name, row.subtitle, current, _params.nameSize,
                                       _params.subtitleSize);
    // A cut text is an option the user cannot read.
    entry->setProperty(MyPopupMenu::kShownWhole, true);
    entries << entry;
  }
  return entries;
}

void ValueMenu::select(const QVariant& value) {
  const QString chosen = value.toString();
  // The value is checked against the rows held now, so one that is disabled, or gone since a
  // setRows call, is dropped.
  const bool choosable = std::any_of(_params.rows.begin(), _params.rows.end(),
                                     [&](const Row& row) { return row.value == chosen && row.enabled; });
  if (!choosable || !_params.onChanged) return;
  // The call goes through a local copy, so the callable outlives a handler that deletes this menu.
  const auto onChanged = _params.onChanged;
  onChanged(chosen);
}

void ValueMenu::setValue(const QString& value) {
  if (value == _params.value) return;
  _params.value = value;
  _face->setLabel(_params.faceTextOf ? _params.faceTextOf(value) : value);
  _button->setInitialValue(value);
}

// Leaves the current value and the face alone. If no new row has that value, no row is marked
// until the owner calls setValue.
void ValueMenu::setRows(QList<Row> rows) { _params.rows = std::move(rows); }
