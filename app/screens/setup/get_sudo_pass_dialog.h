#pragma once

#include <functional>

#include <QSize>
#include <QString>
#include <QWidget>

class AccentLineEdit;
class ShellButton;
class TextLabel;

// The password dialog of the automatic setup, shown in a dialog frame that a click outside does
// not close. Done (or Enter in the field) hands the typed text on once and stays open (the setup
// closes it when the shell stops asking); Cancel closes it and hands nothing on.
class GetSudoPassDialog : public QWidget {
  Q_OBJECT

 public:
  // Receives the only copy of the typed text; the receiver zeroes it after use.
  using Submit = std::function<void(QString& text)>;

  static constexpr QSize kSize{300, 240};

  GetSudoPassDialog(Submit onSubmit, std::function<void()> onCancel, QWidget* parent = nullptr);

  AccentLineEdit* field() const { return _field; }
  ShellButton* doneButton() const { return _done; }
  ShellButton* cancelButton() const { return _cancel; }
  TextLabel* messageLabel() const { return _message; }

  // A line under the field, such as why the password is asked again; empty hides it.
  void setMessage(const QString& message);

  // Done: the text leaves the field and goes to onSubmit; Done is then disabled.
  void submit();

  // Always its fixed size, whatever its wrapped text would ask for.
  QSize sizeHint() const override { return kSize; }
  bool hasHeightForWidth() const override { return false; }

 private:
  Submit _onSubmit;
  std::function<void()> _onCancel;
  AccentLineEdit* _field;
  ShellButton* _done;
  ShellButton* _cancel;
  TextLabel* _message;
};
