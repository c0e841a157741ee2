#include "widgets/popup_menus/compress_pop_up.h"

#include <QVBoxLayout>

#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/option_menu_face.h"

CompressPopUp::CompressPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                             QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  _face = new OptionMenuFace(nameOf(value), compact, compact ? 12 : 14);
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

const std::vector<CompressPopUp::Preset>& CompressPopUp::_values() {
  static const std::vector<Preset> values = {
      {"10", "Very High Quality", "Near-lossless quality, very large file size"},
      {"17", "High Quality", "Visually lossless, high quality with a relatively larger file size"},
      {"23", "Default", "Balanced quality and file size"},
      {"27", "Medium Quality", "Moderate quality with a smaller file size"},
      {"30", "Low Quality", "Lower quality with a significantly smaller file size"},
      {"35", "Very Low Quality", "Lowest quality with the smallest file size"},
  };
  return values;
}

QString CompressPopUp::nameOf(const QString& value) {
  for (const Preset& preset : _values()) {
    if (preset.value == value) return preset.name;
  }
  return value;
}

QString CompressPopUp::faceText() const { return _face->label(); }

QList<MyPopupMenuEntry*> CompressPopUp::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (const Preset& preset : _values()) {
    MyPopupMenuItem* row = OptionMenuRows::twoLines(preset.value, preset.name, preset.subtitle, preset.value == _value, 13, 11);
    // The subtitles are what tells the presets apart: the menu grows to show them whole.
    row->setProperty(MyPopupMenu::kShownWhole, true);
    entries << row;
  }
  return entries;
}

void CompressPopUp::select(const QVariant& value) {
  if (_onChanged) _onChanged(value.toString());
}
