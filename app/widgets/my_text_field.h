#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

class AccentLineEdit;

// A one-line field that hands its text on only when the user is done: on Enter (whatever the
// text), and on every loss of focus, where a blank text first falls back to the last value;
// not when the focus goes because its window closes.
class MyTextField : public QWidget {
  Q_OBJECT

 public:
  MyTextField(const QString& value, std::function<void(const QString&)> onChanged,
              std::optional<Qt::Alignment> textAlign = std::nullopt, QWidget* parent = nullptr);

  // The parent's value: a different one replaces the text and the hint (uncommitted edits are
  // dropped); an equal one changes nothing.
  void setValue(const QString& value);
  const QString& value() const { return _value; }
  const QString& hint() const { return _hint; }
  QString text() const;
  AccentLineEdit* editor() const { return _editor; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void commitOnEnter();
  void commitOnFocusLoss();
  void applyColors();

  QString _value;
  QString _hint;
  std::function<void(const QString&)> _onChanged;
  AccentLineEdit* _editor;
};
