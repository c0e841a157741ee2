#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class MyPopupMenuButton;
class MyPopupMenuEntry;
class OptionMenuFace;

// The video codec menu for one container: the face reads "Same as input" for "copy", else the
// codec key in capitals; the menu lists the codecs the converter offers for `format`, each as
// its name above its subtitle. Choosing one hands its (lower-case) value to `onChanged`.
class CodecPopUp : public QWidget {
  Q_OBJECT

 public:
  CodecPopUp(const QString& value, const QString& format, std::function<void(const QString&)> onChanged,
             bool compact, QWidget* parent = nullptr);

  static QString faceTextFor(const QString& value);

  QString faceText() const;
  MyPopupMenuButton* button() const { return _button; }
  // The entries the menu opens with now.
  QList<MyPopupMenuEntry*> buildEntries() const;
  // What the menu does with a chosen row.
  void select(const QVariant& value);

 private:
  QString _value;
  QString _format;
  std::function<void(const QString&)> _onChanged;
  OptionMenuFace* _face;
  MyPopupMenuButton* _button;
};
