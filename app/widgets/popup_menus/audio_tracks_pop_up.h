#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include "widgets/icons.h"

class MyPopupMenuButton;
class MyPopupMenuEntry;

// The track picker: a small outlined box with an optional icon and the current track's name in
// capitals; its menu lists every track's name in capitals with the current one marked, and hands
// the chosen track (the map itself) to `onChanged`. It looks the same whether compact or not.
class AudioTracksPopUp : public QWidget {
  Q_OBJECT

 public:
  AudioTracksPopUp(int index, std::function<void(const QVariantMap&)> onChanged, bool compact,
                   QList<QVariantMap> tracks, std::optional<Icon> icon = std::nullopt, QWidget* parent = nullptr);

  static QString nameOf(const QVariantMap& track);
  QString faceText() const;
  // The owner's track now: the face and the menu's current row show it.
  void setValue(int index);
  MyPopupMenuButton* button() const { return _button; }
  QList<MyPopupMenuEntry*> buildEntries() const;
  void select(const QVariant& value);

 private:
  int _index;
  std::function<void(const QVariantMap&)> _onChanged;
  QList<QVariantMap> _tracks;
  MyPopupMenuButton* _button;
  QString _faceText;
  QWidget* _face;
};
