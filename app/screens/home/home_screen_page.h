#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/icons.h"

class TaskProviderBase;

// The home section's page: the title, three category cards, six quick cards, the way to the
// all-tools page and the video editor's highlight card. Every card selects a tool and a
// section; the page keeps no state beyond its cards' hover flags.
class HomeScreenPage : public QWidget {
  Q_OBJECT

 public:
  // One shortcut: the two navigation calls, in this order.
  struct Shortcut {
    enum class First { openScreen, changeShowenScreen };
    QString title;
    QString toolId;
    QString section;
    First first = First::openScreen;
  };

  explicit HomeScreenPage(QWidget* parent = nullptr);

  // Every clickable element's title and where it leads, in page order.
  static const QList<Shortcut>& shortcuts();
  static const Shortcut* shortcut(const QString& title);
  // Makes the two calls of `shortcut` on the state holder.
  static void follow(TaskProviderBase& provider, const Shortcut& shortcut);

 private:
  void go(const QString& title);
};
