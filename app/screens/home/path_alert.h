#pragma once

#include <QString>
#include <QWidget>

class ShellButton;

// The alert of the home window's tool-path check: "Attention required!", the message and the
// button "Insert paths again", which sends the user back to the setup and closes the alert.
class PathAlert : public QWidget {
  Q_OBJECT

 public:
  explicit PathAlert(const QString& message, QWidget* parent = nullptr);

  const QString& message() const { return _message; }
  ShellButton* insertPathsAgainButton() const { return _button; }

 private:
  QString _message;
  ShellButton* _button;
};
