#include "widgets/popup_menus/resolution_pop_up.h"

#include <QVBoxLayout>

#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/option_menu_face.h"

ResolutionPopUp::ResolutionPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                 bool autoForCopy, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _autoForCopy(autoForCopy) {
  _face = new OptionMenuFace(nameOf(value, autoForCopy), compact, compact ? 12 : 13);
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

const std::vector<std::pair<QString, QString>>& ResolutionPopUp::_values() {
  static const std::vector<std::pair<QString, QString>> values = {
      {QStringLiteral("copy"), QStringLiteral("Same as Input")},   {QStringLiteral("2160p"), QStringLiteral("4K (2160p)")},
      {QStringLiteral("1440p"), QStringLiteral("Quad HD (1440p)")}, {QStringLiteral("1080p"), QStringLiteral("Full HD (1080p)")},
      {QStringLiteral("720p"), QStringLiteral("HD (720p)")},        {QStringLiteral("480p"), QStringLiteral("SD (480p)")},
      {QStringLiteral("360p"), QStringLiteral("360p")},             {QStringLiteral("240p"), QStringLiteral("240p")},
  };
  return values;
}

QString ResolutionPopUp::nameOf(const QString& value, bool autoForCopy) {
  if (autoForCopy && value == QLatin1String("copy")) return QStringLiteral("Auto");
  for (const auto& [preset, name] : _values()) {
    if (preset == value) return name;
  }
  return value;
}

QString ResolutionPopUp::faceText() const { return _face->label(); }

QList<MyPopupMenuEntry*> ResolutionPopUp::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (const auto& [preset, name] : _values()) {
    entries << OptionMenuRows::singleLine(preset, nameOf(preset, _autoForCopy), preset == _value, true, 24, 13);
  }
  return entries;
}

void ResolutionPopUp::select(const QVariant& value) {
  if (_onChanged) _onChanged(value.toString());
}
