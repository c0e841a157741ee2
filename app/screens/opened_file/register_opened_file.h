#pragma once

class QString;
class QWidget;
class OpenedFileDialog;

// Makes the home window offer each file opened with the program in the opened-file dialog.
void registerOpenedFileDialog();

// Shows the opened-file dialog for `filepath` over `context`'s window, in a modal frame that a
// click on the dimmed area around it closes, and returns at once (null without a context).
OpenedFileDialog* showOpenedFileDialog(QWidget* context, const QString& filepath);
