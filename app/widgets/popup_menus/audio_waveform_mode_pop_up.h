#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QWidget>

class MyPopupMenuButton;
class MyPopupMenuEntry;
class OptionMenuFace;

// The waveform's drawing mode over waveModes, in table order: the face reads the current mode's
// name as its row's title writes it ("Cline", "P2P"); each row shows the mode's preview picture beside its title, the
// current row's title in white. Hands the chosen mode to `onChanged`.
class AudioWaveformModePopUp : public QWidget {
  Q_OBJECT

 public:
  AudioWaveformModePopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                         QWidget* parent = nullptr);

  QString faceText() const;
  const QString& value() const { return _value; }
  // The owner's value now: the face and the menu's current row show it.
  void setValue(const QString& value);
  // The face's text for a mode value.
  static QString faceTextFor(const QString& value);
  MyPopupMenuButton* button() const { return _button; }
  QList<MyPopupMenuEntry*> buildEntries() const;
  // What the menu does with a chosen row; a value not in the table changes nothing.
  void select(const QString& value);

 private:
  QString _value;
  std::function<void(const QString&)> _onChanged;
  OptionMenuFace* _face;
  MyPopupMenuButton* _button;
};
