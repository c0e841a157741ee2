#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

// Enlarges the window to the video-editor size (`forVideoEditor`) or the trim-editor size, waits
// for it, then shows `page` over the whole window and completes when the page has closed itself
// (closeDialog(page)). It does not restore the normal size: the page does that when it closes.
QCoro::Task<void> showSheet(QWidget* context, QWidget* page, bool forVideoEditor = false);
