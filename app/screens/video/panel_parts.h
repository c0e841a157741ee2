#pragma once

#include <QString>

class QWidget;

// Building blocks of the video tools' per-file panels.
namespace PanelParts {

// A control under its label ("Format:"): the label at 12 in the secondary text colour; the
// column at most `maxWidth` wide (no limit when 0).
QWidget* labelledColumn(const QString& label, QWidget* control, double maxWidth = 0);

}  // namespace PanelParts
