#pragma once

#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "utils/app_updater.h"

// Tells the user about a newer release: its version and title and, when the feed gives a web
// page for it, a button that opens that page in the browser. Nothing is downloaded or run here.
class UpdateNotice : public QWidget {
  Q_OBJECT

 public:
  explicit UpdateNotice(const AppUpdate& update, QWidget* parent = nullptr);

  // The page the button opens: only an http or https address qualifies, so a feed cannot make
  // the desktop open a local file or a program.
  static bool isOpenableLink(const QUrl& link);
  static QString headline(const AppUpdate& update);

  bool hasLinkButton() const { return _linkButton != nullptr; }
  QWidget* linkButton() const { return _linkButton; }

 private:
  QWidget* _linkButton = nullptr;
};

// Shows the notice over `context`'s window; completes when it has closed.
QCoro::Task<void> showUpdateNotice(AppUpdate update, QWidget* context);
