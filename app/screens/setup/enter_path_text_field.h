#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class AccentLineEdit;
class IconView;
class ShellButton;

// One path row of the manual setup, 500 wide: the command that prints the path (a hint for the
// user's own terminal; it is never run here) with a copy button, the path field with its check
// or change button, and an example path.
class EnterPathTextField : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString hint;
    std::function<void(const QString&)> onChanged;
    std::function<void()> onCheck;
    QString command;
    bool isValid = false;
    std::function<void()> onChange;
    QString value;
    QString example;
  };

  static constexpr int kWidth = 500;

  explicit EnterPathTextField(Params params, QWidget* parent = nullptr);

  // A rebuild: a value other than the last one replaces the field's text.
  void setParams(Params params);

  const Params& params() const { return _params; }
  AccentLineEdit* field() const { return _field; }
  ShellButton* button() const { return _button; }
  IconView* verifiedMark() const { return _verified; }
  QString fieldText() const;

 private:
  void apply();

  Params _params;
  QWidget* _fieldBox;
  AccentLineEdit* _field;
  IconView* _verified;
  ShellButton* _button;
};
