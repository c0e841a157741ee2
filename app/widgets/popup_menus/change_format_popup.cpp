#include "widgets/popup_menus/change_format_popup.h"

#include <QVBoxLayout>

#include "utils/value_tables.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/option_menu_face.h"

ChangeFormatPopup::ChangeFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                     bool copyAllowed, QStringList disabledValues, QWidget* parent)
    : QWidget(parent),
      _value(value),
      _onChanged(std::move(onChanged)),
      _copyAllowed(copyAllowed),
      _disabledValues(std::move(disabledValues)) {
  _face = new OptionMenuFace(faceTextFor(value), compact, compact ? 12 : 14);
  MyPopupMenuButton::Options options;
  options.child = _face;
  options.initialValue = value;
  options.tooltip = QString();
  options.itemBuilder = [this] { return buildEntries(); };
  options.onSelected = [this](const QVariant& chosen) { select(chosen); };
  _button = new MyPopupMenuButton(std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button, 0, Qt::AlignLeft);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ChangeFormatPopup::faceTextFor(const QString& value) {
  const VideoFormatEntry* row = videoFormatValues().find(value);
  return row ? row->name : value;
}

QString ChangeFormatPopup::faceText() const { return _face->label(); }

bool ChangeFormatPopup::isEnabled(const QString& value) const {
  return (_copyAllowed || value != QLatin1String("copy")) && !_disabledValues.contains(value);
}

QList<MyPopupMenuEntry*> ChangeFormatPopup::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (const auto& [key, row] : videoFormatValues()) {
    const bool excludedCopy = !_copyAllowed && row.value == QLatin1String("copy");
    entries << OptionMenuRows::singleLine(row.value, row.name, row.value == _value, isEnabled(row.value), 24, 13,
                                          excludedCopy);
  }
  return entries;
}

void ChangeFormatPopup::select(const QVariant& value) {
  const QString chosen = value.toString();
  if (!isEnabled(chosen) || !videoFormatValues().contains(chosen)) return;
  if (_onChanged) _onChanged(chosen);
}
