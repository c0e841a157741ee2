/*
 * Fills a ValueMenu with the names of the ratio table. A name serves as both the value and the
 * text, so no separate face text function is needed.
 */
#include "widgets/popup_menus/video_ratio_pop_up.h"

#include "utils/value_tables.h"

VideoRatioPopUp::VideoRatioPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                 bool disableAuto, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = value,
                 .rows = rowsOf(videoRatioValues(),
                                [disableAuto](const QString& name, const RatioEntry&) {
                                  // The fourth field is `enabled`: it is false only for "Auto"
                                  // while `disableAuto` is set.
                                  return Row{name, name, {}, !(disableAuto && name == QLatin1String("Auto"))};
                                }),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .faceSize = 13},
                parent) {}
