#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class MyPopupMenuButton;
class MyPopupMenuEntry;
class OptionMenuFace;

// The resolution preset menu: "Same as Input" (or "Auto" with `autoForCopy`) and the standard
// heights from 2160p down to 240p.
class ResolutionPopUp : public QWidget {
  Q_OBJECT

 public:
  ResolutionPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                  bool autoForCopy = false, QWidget* parent = nullptr);

  // The presets (value, name) in menu order.
  static const std::vector<std::pair<QString, QString>>& _values();
  static QString nameOf(const QString& value, bool autoForCopy);

  QString faceText() const;
  MyPopupMenuButton* button() const { return _button; }
  QList<MyPopupMenuEntry*> buildEntries() const;
  void select(const QVariant& value);

 private:
  QString _value;
  std::function<void(const QString&)> _onChanged;
  bool _autoForCopy;
  OptionMenuFace* _face;
  MyPopupMenuButton* _button;
};
