#pragma once

#include <QString>
#include <QWidget>

#include "widgets/overlay_layer.h"

// The small blue busy card: a spinner, a title and a subtitle, 300 by 60.
class LoadingNotification : public QWidget {
  Q_OBJECT

 public:
  LoadingNotification(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  static constexpr QSize kCardSize{300, 60};

  const QString& title() const { return _title; }
  const QString& subtitle() const { return _subtitle; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _title;
  QString _subtitle;
};

// Shows the busy card at the top right of `context`'s window over a transparent barrier that
// takes every click and key, and returns at once. The caller closes it with the handle when its
// work is done. Without a context nothing is shown and the handle is inert.
OverlayHandle showLoading(QWidget* context, const QString& title, const QString& subtitle);
