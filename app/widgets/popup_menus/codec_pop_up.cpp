/*
 * Lists the codecs allowed for a container by looking up each codec key in the codec table. The
 * face text is derived from the value alone, so it does not depend on which container is set.
 */
#include "widgets/popup_menus/codec_pop_up.h"

#include "providers/tools/video/video_converter_tasks.h"
#include "utils/value_tables.h"

namespace {

QList<ValueMenu::Row> codecRows(const QString& format) {
  QList<ValueMenu::Row> rows;
  for (const QString& key : VideoConverterTasks::codecsForFormat(format)) {
    const VideoCodecEntry* row = videoCodecValues().find(key);
    rows << ValueMenu::Row{row->value, row->name, row->subtitle};
  }
  return rows;
}

}  // namespace

CodecPopUp::CodecPopUp(const QString& value, const QString& format, std::function<void(const QString&)> onChanged,
                       bool compact, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = faceTextFor(value),
                 .faceTextOf = &faceTextFor,
                 .rows = codecRows(format),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .nameSize = 14,
                 .subtitleSize = 12},
                parent) {}

// Only the rows are replaced here; the value is left alone even if the new container does not list
// it.
void CodecPopUp::setFormat(const QString& format) { setRows(codecRows(format)); }

QString CodecPopUp::faceTextFor(const QString& value) {
  // For example, "h264" reads "H264".
  return value == QLatin1String("copy") ? QStringLiteral("Same as input") : value.toUpper();
}
