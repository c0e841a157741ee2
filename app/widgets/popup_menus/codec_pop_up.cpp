#include "widgets/popup_menus/codec_pop_up.h"

#include <QVBoxLayout>

#include "providers/mixins/video_mixins/video_converter_tasks.h"
#include "utils/value_tables.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/popup_menus/option_menu_face.h"

CodecPopUp::CodecPopUp(const QString& value, const QString& format, std::function<void(const QString&)> onChanged,
                       bool compact, QWidget* parent)
    : QWidget(parent), _value(value), _format(format), _onChanged(std::move(onChanged)) {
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

QString CodecPopUp::faceTextFor(const QString& value) {
  return value == QLatin1String("copy") ? QStringLiteral("Same as input") : value.toUpper();
}

QString CodecPopUp::faceText() const { return _face->label(); }

QList<MyPopupMenuEntry*> CodecPopUp::buildEntries() const {
  QList<MyPopupMenuEntry*> entries;
  for (const QString& key : VideoConverterTasks::codecsForFormat(_format)) {
    const VideoCodecEntry* row = videoCodecValues().find(key);
    entries << OptionMenuRows::twoLines(row->value, row->name, row->subtitle, row->value == _value, 14, 12);
  }
  return entries;
}

void CodecPopUp::select(const QVariant& value) {
  if (_onChanged) _onChanged(value.toString());
}
