#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class MyPopupMenuButton;
class MyPopupMenuEntry;
class OptionMenuFace;

// The container menu: the face reads the name of the current container; the menu lists every
// row of videoFormatValues. "Same as input" can be chosen only with `copyAllowed`, and no value
// of `disabledValues` can; such rows are drawn at half opacity.
class ChangeFormatPopup : public QWidget {
  Q_OBJECT

 public:
  ChangeFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                    bool copyAllowed, QStringList disabledValues = {}, QWidget* parent = nullptr);

  static QString faceTextFor(const QString& value);

  QString faceText() const;
  MyPopupMenuButton* button() const { return _button; }
  QList<MyPopupMenuEntry*> buildEntries() const;
  // What the menu does with a chosen row; a row that cannot be chosen changes nothing.
  void select(const QVariant& value);

 private:
  bool isEnabled(const QString& value) const;

  QString _value;
  std::function<void(const QString&)> _onChanged;
  bool _copyAllowed;
  QStringList _disabledValues;
  OptionMenuFace* _face;
  MyPopupMenuButton* _button;
};
