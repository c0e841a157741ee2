#pragma once

#include <functional>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class MyPopupMenuButton;
class MyPopupMenuEntry;
class OptionMenuFace;

// The compressor's quality menu: six constant-rate-factor presets, each a name above a line
// that says what it does to quality and size.
class CompressPopUp : public QWidget {
  Q_OBJECT

 public:
  struct Preset {
    QString value;
    QString name;
    QString subtitle;
  };

  CompressPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                QWidget* parent = nullptr);

  static const std::vector<Preset>& _values();
  static QString nameOf(const QString& value);

  QString faceText() const;
  MyPopupMenuButton* button() const { return _button; }
  QList<MyPopupMenuEntry*> buildEntries() const;
  void select(const QVariant& value);

 private:
  QString _value;
  std::function<void(const QString&)> _onChanged;
  OptionMenuFace* _face;
  MyPopupMenuButton* _button;
};
